/*
 * Reads go through two steps that can each come up empty, the lookup in the store and the
 * conversion of what was found, and both lead to the caller's default. The plain numbers and
 * switches share the as* conversions below, while the language and the time-lapse choice are
 * stored as text and JSON bytes and have parsers of their own. The setters write the same forms
 * that those parsers read, so the two sides have to change together.
 */
#include "app/prefs.h"

#include <cmath>

namespace verdany {
namespace {

DefaultsStore& defaults() {
    return DefaultsStore::standard();
}

int64_t readInt(const char* key, int64_t defaultValue) {
    auto value = defaults().object(key);
    if (!value) return defaultValue;
    return Prefs::asInt(*value).value_or(defaultValue);
}

bool readBool(const char* key, bool defaultValue) {
    auto value = defaults().object(key);
    if (!value) return defaultValue;
    return Prefs::asBool(*value).value_or(defaultValue);
}

// 2^63: the first real past the range of int64_t.
constexpr double kTwo63 = 9223372036854775808.0;

}  // namespace

std::optional<int64_t> Prefs::asInt(const DefaultsValue& value) {
    if (const int64_t* i = std::get_if<int64_t>(&value)) return *i;
    if (const bool* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    if (const double* d = std::get_if<double>(&value)) {
        // The tests come before the cast because converting NaN, an infinity or a real outside the
        // range to int64_t is undefined behaviour. The lower bound is inclusive, since -2^63 is
        // itself an int64_t, and the upper one is not. So 3.0 gives 3, while 3.5 and 2^63 give
        // nothing.
        if (std::isfinite(*d) && *d == std::trunc(*d) && *d >= -kTwo63 && *d < kTwo63) {
            return static_cast<int64_t>(*d);
        }
    }
    return std::nullopt;
}

std::optional<double> Prefs::asDouble(const DefaultsValue& value) {
    if (const double* d = std::get_if<double>(&value)) return *d;
    if (const bool* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    if (const int64_t* i = std::get_if<int64_t>(&value)) {
        auto d = static_cast<double>(*i);
        // Casting back shows whether the conversion rounded: 9007199254740993 (2^53 + 1) becomes
        // 9007199254740992.0 and is refused. The range test must come first, because the largest
        // int64_t rounds up to 2^63, which cannot be cast back.
        if (d < kTwo63 && static_cast<int64_t>(d) == *i) return d;
    }
    return std::nullopt;
}

std::optional<bool> Prefs::asBool(const DefaultsValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b;
    if (const int64_t* i = std::get_if<int64_t>(&value)) {
        // A stored 2 is not taken as true; it falls through to nothing, and the setting reads as
        // its default.
        if (*i == 0 || *i == 1) return *i == 1;
    }
    if (const double* d = std::get_if<double>(&value)) {
        if (*d == 0 || *d == 1) return *d == 1;
    }
    return std::nullopt;
}

int64_t Prefs::speed() {
    return readInt("speed", 1);
}

int64_t Prefs::lastRunning() {
    return readInt("lastRunning", 1);
}

bool Prefs::retina() {
    return readBool("retina", true);
}

bool Prefs::finderIcons() {
    return readBool("luceIconeFinder", true);
}

int64_t Prefs::turboBack() {
    return readInt("turboRitorno", -1);
}

bool Prefs::infoTips() {
    return readBool("infoTips", true);
}

AppLanguage Prefs::language() {
    auto raw = defaults().string("lingua");
    if (!raw) return AppLanguage::system;
    // A stored text that names no known language reads as the system's language.
    return appLanguageFrom(*raw).value_or(AppLanguage::system);
}

TimeLapseChoice Prefs::timeLapse() {
    auto data = defaults().data("timeLapse");
    if (!data) return {};
    // The last argument turns parse exceptions off, so malformed bytes come back as a discarded
    // value. Well-formed JSON of the wrong shape can still make decode() throw, which the handler
    // below turns into the default choice.
    nlohmann::json json = nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
    if (json.is_discarded()) return {};
    try {
        return TimeLapseChoice::decode(json);
    } catch (const std::exception&) {
        return {};
    }
}

double Prefs::doubleValue(const std::string& key, double defaultValue) {
    auto value = defaults().object(key);
    if (!value) return defaultValue;
    return asDouble(*value).value_or(defaultValue);
}

int64_t Prefs::intValue(const std::string& key, int64_t defaultValue) {
    return readInt(key.c_str(), defaultValue);
}

void Prefs::setLanguage(AppLanguage language) {
    defaults().set("lingua", toString(language));
    if (language == AppLanguage::system) {
        defaults().remove("AppleLanguages");
    } else {
        defaults().set("AppleLanguages", std::vector<std::string>{toString(language)});
    }
}

void Prefs::setTimeLapse(const TimeLapseChoice& choice) {
    std::optional<nlohmann::json> json = choice.encode();
    if (!json) {
        defaults().remove("timeLapse");
        return;
    }
    std::string text = json->dump();
    defaults().set("timeLapse", DefaultsData(text.begin(), text.end()));
}

}  // namespace verdany
