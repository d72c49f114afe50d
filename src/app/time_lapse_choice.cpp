/*
 * Converts the time-lapse choices to and from JSON, writing enum values as words instead of
 * numbers. `encode` and `decode` share the word tables below, so both directions agree as long as
 * each table follows the order of its enum.
 */
#include "app/time_lapse_choice.h"

#include <cmath>

#include "core/json_coding.h"

namespace verdany {
namespace {

using json_coding::Json;

// The enum's value is used directly as the index, with no range check, so each enum value needs
// its entry in the table.
template <class E, size_t N>
const char* nameOf(E value, const char* const (&names)[N]) {
    return names[static_cast<size_t>(value)];
}

// Finds the word's index and casts it back to the enum: "picture" is entry 2 of `kBackdrops`,
// hence `Backdrop::picture`. An unlisted word throws with the key's path and the word itself.
template <class E, size_t N>
E caseOf(const json_coding::Object& object, const char* key, const char* const (&names)[N]) {
    std::string raw = object.required<std::string>(key);
    for (size_t i = 0; i < N; ++i) {
        if (raw == names[i]) return static_cast<E>(i);
    }
    std::string path = json_coding::join(object.path(), key);
    throw DecodingError(DecodingError::Kind::dataCorrupted, path,
                        "valore non valido in " + path + ": " + raw);
}

// The position of each word is the value of its enum case. A case inserted into an enum needs its
// word at the same position here; changing a word makes settings saved with the old one fail to
// decode.
constexpr const char* kBackdrops[] = {"none", "color", "picture"};
constexpr const char* kIcons[] = {"none", "fake"};
constexpr const char* kSides[] = {"current", "fixed", "history", "orbit"};

}  // namespace

std::optional<nlohmann::json> TimeLapseChoice::encode() const {
    auto finite = [](double d) { return std::isfinite(d); };
    // Checked before anything is built, so a NaN or an infinity yields no object at all instead of
    // a partial one.
    if (place && !(finite(place->x) && finite(place->y) && finite(place->zoom))) return std::nullopt;
    if (sideDegrees && !finite(*sideDegrees)) return std::nullopt;
    Json j = Json::object();
    j["format"] = format;
    j["seconds"] = seconds;
    j["backdrop"] = nameOf(backdrop, kBackdrops);
    j["color"] = color;
    j["desktopPicture"] = desktopPicture;
    json_coding::put(j, "picturePath", picturePath);
    json_coding::put(j, "scene", scene);
    j["icons"] = nameOf(icons, kIcons);
    j["names"] = names;
    if (place) j["place"] = Json{{"x", place->x}, {"y", place->y}, {"zoom", place->zoom}};
    j["side"] = nameOf(side, kSides);
    json_coding::put(j, "sideDegrees", sideDegrees);
    json_coding::put(j, "music", music);
    j["clock"] = clock;
    return j;
}

TimeLapseChoice TimeLapseChoice::decode(const nlohmann::json& json) {
    json_coding::Object o(json, "");
    TimeLapseChoice c;
    o.required("format", c.format);
    o.required("seconds", c.seconds);
    c.backdrop = caseOf<Backdrop>(o, "backdrop", kBackdrops);
    o.required("color", c.color);
    o.required("desktopPicture", c.desktopPicture);
    o.optional("picturePath", c.picturePath);
    o.optional("scene", c.scene);
    c.icons = caseOf<Icons>(o, "icons", kIcons);
    o.required("names", c.names);
    // A "place" of null counts as absent, like a missing key. When present, all three numbers are
    // required, and its own path makes errors name the nested field.
    if (o.has("place") && !json.at("place").is_null()) {
        json_coding::Object p(json.at("place"), json_coding::join("", "place"));
        c.place = Place{p.required<double>("x"), p.required<double>("y"), p.required<double>("zoom")};
    }
    c.side = caseOf<Side>(o, "side", kSides);
    o.optional("sideDegrees", c.sideDegrees);
    o.optional("music", c.music);
    o.required("clock", c.clock);
    return c;
}

}  // namespace verdany
