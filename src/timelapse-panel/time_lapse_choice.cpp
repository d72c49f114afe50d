/*
 * Turns the time-lapse choice into an ordered JSON object and back, and lists the tracks of the
 * music folder. Both directions go through the same name tables, so a case is written with the
 * very word that decoding looks for. Decoding starts from a default choice and overwrites what the
 * document holds; enum cases and old colour indices get a check of their own on the way in. Track
 * listing is separate from the coding: it reads the folder afresh at each call and keeps nothing.
 */
#include "timelapse-panel/time_lapse_choice.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <QString>

#include "core/decoding_error.h"
#include "core/json_coding.h"
#include "platform/localization.h"
#include "render/texture_files.h"

namespace verdany {
namespace {

using Ordered = nlohmann::ordered_json;

// The stored names of each kind's cases, in the order of the cases.
constexpr const char* kBackdrops[] = {"none", "color", "picture"};
constexpr const char* kIcons[] = {"none", "fake"};
// These words are what saved documents contain. Renaming one makes an older document's side fall
// back to current, while the same change in the two tables above would make decoding throw.
constexpr const char* kSides[] = {"current", "fixed", "history", "orbit"};

// The case's number is the index, with no range check: an enum case added without its name at the
// same position would read the wrong word or run past the table.
template <class E, size_t N>
const char* nameOf(E value, const char* const (&names)[N]) {
    return names[static_cast<size_t>(value)];
}

template <class E, size_t N>
std::optional<E> caseNamed(const std::string& raw, const char* const (&names)[N]) {
    // The comparison is exact, so "Orbit" does not match "orbit" and gives no case.
    for (size_t i = 0; i < N; ++i)
        if (raw == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

// A case that must be one of its names: anything else fails the whole document.
template <class E, size_t N>
void strictCase(const json_coding::Object& object, const char* key, E& out, const char* const (&names)[N]) {
    std::string raw;
    // Without the key, out keeps the value it came with, which in decode() is the field's default.
    if (!object.has(key)) return;
    object.required(key, raw);
    if (auto value = caseNamed<E>(raw, names)) {
        out = *value;
        return;
    }
    const std::string path = json_coding::join(object.path(), key);
    throw DecodingError(DecodingError::Kind::dataCorrupted, path,
                        "valore non valido in " + path + ": " + raw);
}

template <class T>
void putOptional(Ordered& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

// "a_song" reads "A song": blanks for underscores and the first letter upper-cased, whatever its script.
std::string shownTrackName(const std::string& stem) {
    QString name = QString::fromStdString(stem).replace(u'_', u' ');
    if (name.isEmpty()) return {};
    // A letter outside the basic plane takes two UTF-16 units, and both must be upper-cased
    // together; half a pair has no upper case.
    const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return (name.left(first).toUpper() + name.mid(first)).toStdString();
}

}  // namespace

std::optional<nlohmann::ordered_json> TimeLapseChoice::encode() const {
    const auto finite = [](double d) { return std::isfinite(d); };
    if (place && !(finite(place->x) && finite(place->y) && finite(place->zoom))) return std::nullopt;
    if (sideDegrees && !finite(*sideDegrees)) return std::nullopt;
    Ordered j = Ordered::object();
    j["format"] = format;
    j["seconds"] = seconds;
    j["backdrop"] = nameOf(backdrop, kBackdrops);
    j["color"] = color;
    j["desktopPicture"] = desktopPicture;
    putOptional(j, "picturePath", picturePath);
    putOptional(j, "scene", scene);
    j["icons"] = nameOf(icons, kIcons);
    j["names"] = names;
    if (place) {
        Ordered p = Ordered::object();
        p["x"] = place->x;
        p["y"] = place->y;
        p["zoom"] = place->zoom;
        j["place"] = std::move(p);
    }
    j["side"] = nameOf(side, kSides);
    putOptional(j, "sideDegrees", sideDegrees);
    putOptional(j, "music", music);
    j["clock"] = clock;
    return j;
}

TimeLapseChoice TimeLapseChoice::decode(const nlohmann::json& json) {
    const json_coding::Object o(json, "");
    TimeLapseChoice c;
    o.defaulted("format", c.format);
    o.defaulted("seconds", c.seconds);
    strictCase(o, "backdrop", c.backdrop, kBackdrops);
    if (o.has("color")) c.color = migratedColor(o.required<int64_t>("color"));
    o.defaulted("desktopPicture", c.desktopPicture);
    o.optional("picturePath", c.picturePath);
    o.optional("scene", c.scene);
    strictCase(o, "icons", c.icons, kIcons);
    o.defaulted("names", c.names);
    if (o.has("place")) {
        const json_coding::Object p(o["place"], json_coding::join(o.path(), "place"));
        c.place = Place{p.required<double>("x"), p.required<double>("y"), p.required<double>("zoom")};
    }
    // A side this version does not know is not worth losing the rest of the choice for.
    if (o.has("side") && o["side"].is_string())
        c.side = caseNamed<Side>(o["side"].get<std::string>(), kSides).value_or(Side::current);
    o.optional("sideDegrees", c.sideDegrees);
    o.optional("music", c.music);
    o.defaulted("clock", c.clock);
    return c;
}

int64_t TimeLapseChoice::migratedColor(int64_t stored) {
    if (stored >= 0 && stored < int64_t(colors.size())) return stored;
    // With three colours, 1 stays 1, 4 becomes 2, and 3, 7 or -1 become 0. If the table grew to
    // five entries, 4 would count as valid and stop being carried over.
    return stored == 4 ? 2 : 0;
}

std::vector<TimeLapseChoice::MusicTrack> TimeLapseChoice::musicTracks() {
    return musicTracks(std::filesystem::path(textureDir()) / "musica");
}

std::vector<TimeLapseChoice::MusicTrack> TimeLapseChoice::musicTracks(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // The error-code forms keep a missing folder or a failed step from throwing; the loop then
    // ends and the error is looked at below.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string file = it->path().filename().string();
        const std::string lower = QString::fromStdString(file).toLower().toStdString();
        if (lower.ends_with(".m4a")) files.push_back(file);
    }
    // A failure halfway drops the names already gathered, so a partial list is not returned.
    if (error) return {};
    // Directory order is unspecified, hence the sort. It compares bytes: "Zeta.m4a" comes before
    // "alba.m4a".
    std::sort(files.begin(), files.end());
    std::vector<MusicTrack> tracks;
    tracks.reserve(files.size());
    // The full file name is kept because the choice stores it to find the track again;
    // "prima_luce.m4a" is shown as the localized "Prima luce".
    for (const std::string& file : files)
        tracks.push_back({file, localized(shownTrackName(std::filesystem::path(file).stem().string()))});
    return tracks;
}

}  // namespace verdany
