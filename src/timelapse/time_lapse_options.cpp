/*
 * Turns a film's settings into frame counts, pixel sizes and texts that can be read back.
 * Durations and speeds become whole frames by way of `fps`, while a format maps to its ratio text
 * and its size. One table pairs the kinds of side with their JSON keys, and encoding and decoding
 * both go through it.
 */
#include "timelapse/time_lapse_options.h"

#include <algorithm>

#include "core/decoding_error.h"
#include "core/json_coding.h"
#include "timelapse/film_rounding.h"

namespace verdany {

namespace {

using Kind = TimeLapseOptions::Side::Kind;

// Encoding searches this by kind, decoding by key. A kind without a row here would be encoded as
// `current`.
constexpr std::array<std::pair<Kind, const char*>, 4> kSideKeys{
    {{Kind::current, "current"}, {Kind::fixed, "fixed"}, {Kind::history, "history"}, {Kind::orbit, "orbit"}}};

[[noreturn]] void notASide(const std::string& path) {
    json_coding::typeMismatch(path, "un oggetto con una sola chiave tra current, fixed, history, orbit");
}

}  // namespace

const char* TimeLapseOptions::rawValue(Format format) {
    switch (format) {
        case Format::vertical:
            return "9:16";
        case Format::horizontal:
            return "16:9";
        case Format::square:
            return "1:1";
    }
    return "9:16";
}

std::optional<TimeLapseOptions::Format> TimeLapseOptions::formatFromString(const std::string& raw) {
    for (Format f : allFormats)
        if (raw == rawValue(f)) return f;
    return std::nullopt;
}

TimeLapseOptions::PixelSize TimeLapseOptions::size(Format format) {
    switch (format) {
        case Format::vertical:
            return {1080, 1920};
        case Format::horizontal:
            return {1920, 1080};
        case Format::square:
            return {1080, 1080};
    }
    return {1080, 1920};
}

int64_t TimeLapseOptions::framesPerCycle() const {
    // With the defaults, 30 / 2.5 gives 12 frames a day. The floor of 0.01 keeps a zero or
    // negative speed from spoiling the division: at 30 fps it yields 3000 frames.
    return std::max<int64_t>(1, roundedFrames(double(fps) / std::max(cyclesPerSecond, 0.01)));
}

int64_t TimeLapseOptions::framesPerCut() const {
    return std::max<int64_t>(1, roundedFrames(cutSeconds * double(fps)));
}

int64_t TimeLapseOptions::holdStart() const {
    return std::max<int64_t>(1, roundedFrames(holdStartSeconds * double(fps)));
}

int64_t TimeLapseOptions::holdEnd() const {
    // No minimum of one here, so 0 seconds gives 0 frames; the default is 1.2 × 30 = 36.
    return roundedFrames(holdEndSeconds * double(fps));
}

nlohmann::json TimeLapseOptions::Side::encode() const {
    nlohmann::json value = nlohmann::json::object();
    if (kind == Kind::fixed) value["_0"] = angle;
    for (const auto& [k, key] : kSideKeys)
        if (k == kind) return nlohmann::json{{key, value}};
    return nlohmann::json{{"current", nlohmann::json::object()}};
}

TimeLapseOptions::Side TimeLapseOptions::Side::decode(const nlohmann::json& json) {
    // Exactly one key is required, so the first entry below is the whole value.
    if (!json.is_object() || json.size() != 1) notASide("");
    const auto entry = json.begin();
    const std::string& key = entry.key();
    const nlohmann::json& value = entry.value();
    for (const auto& [k, name] : kSideKeys) {
        if (key != name) continue;
        const std::string path = json_coding::join("", name);
        if (!value.is_object()) json_coding::typeMismatch(path, "oggetto");
        // Only `fixed` carries a payload; whatever the object of another kind holds is ignored.
        if (k != Kind::fixed) return {k, 0};
        double angle = 0;
        json_coding::Object(value, path).required("_0", angle);
        return fixed(angle);
    }
    notASide("");
}

}  // namespace verdany
