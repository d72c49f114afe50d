/*
 * Keeps the language and the time-lapse choice in the settings; stored values that cannot be used
 * read as the system's language or the default choice.
 */
#include "app/app_prefs.h"

#include <nlohmann/json.hpp>

#include "base/json_depth.h"
#include "platform/settings.h"

namespace verdany {

AppLanguage AppPrefs::language(const Settings& settings) {
    return appLanguageFrom(settings.get(languageSetting)).value_or(AppLanguage::system);
}

void AppPrefs::setLanguage(Settings& settings, AppLanguage language) {
    settings.set(languageSetting, toString(language));
    // English stores "en" and the list {"en"}; the system's language stores "" and removes the
    // list, so an earlier choice does not linger there.
    if (language == AppLanguage::system) {
        settings.remove(languagesSetting);
    } else {
        settings.set(languagesSetting, std::vector<std::string>{toString(language)});
    }
}

TimeLapseChoice AppPrefs::timeLapse(const Settings& settings) {
    const DefaultsData data = settings.get(timeLapseSetting);
    if (data.empty()) return {};
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // Checked before parsing, so text nested too deeply reaches neither the parser nor `decode`.
    if (!jsonWithinDepth(text)) return {};
    // The last argument turns parse exceptions off; broken text comes back as a discarded value.
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) return {};
    // Well-formed JSON can still have the wrong shape for a choice.
    try {
        return TimeLapseChoice::decode(json);
    } catch (const std::exception&) {
        return {};
    }
}

void AppPrefs::setTimeLapse(Settings& settings, const TimeLapseChoice& choice) {
    std::optional<nlohmann::ordered_json> json = choice.encode();
    if (!json) {
        settings.remove(timeLapseSetting);
        return;
    }
    std::string text = json->dump();
    settings.set(timeLapseSetting, DefaultsData(text.begin(), text.end()));
}

}  // namespace verdany
