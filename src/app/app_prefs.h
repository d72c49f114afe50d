#pragma once

#include <string>
#include <vector>

#include "app/app_language.h"
#include "platform/setting.h"
#include "timelapse-panel/time_lapse_choice.h"

namespace verdany {

class Settings;

// The two settings whose writing is more than one plain value: the language and the time-lapse choice.
struct AppPrefs {
    // "lingua": the language of the user interface as its raw value.
    static constexpr Setting<std::string> languageSetting{"lingua"};
    // "AppleLanguages": the language order that the settings chose; none leaves the desktop's.
    static constexpr Setting<std::vector<std::string>> languagesSetting{"AppleLanguages"};
    // "timeLapse": the last time-lapse choice as JSON data.
    static constexpr Setting<DefaultsData> timeLapseSetting{"timeLapse"};

    // The language of the user interface; a missing key and any other text read as the system's.
    static AppLanguage language(const Settings& settings);
    // Stores the language under "lingua", and the matching language order under "AppleLanguages" (none
    // for the system's language). It takes effect at the next launch.
    static void setLanguage(Settings& settings, AppLanguage language);
    // The last time-lapse choice; no data, or data that do not decode, read as the default choice.
    static TimeLapseChoice timeLapse(const Settings& settings);
    // Stores the choice as JSON data under "timeLapse"; a choice that cannot be encoded removes the key.
    static void setTimeLapse(Settings& settings, const TimeLapseChoice& choice);
};

}  // namespace verdany
