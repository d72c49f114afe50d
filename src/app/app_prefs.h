#pragma once

#include "app/app_language.h"
#include "timelapse-panel/time_lapse_choice.h"

namespace verdany {

// The two settings whose writing is more than one plain value: the language and the time-lapse choice.
struct AppPrefs {
    // "lingua": the language of the user interface; a missing key and any other text read as the system's.
    static AppLanguage language();
    // Stores the language under "lingua", and the matching language order under "AppleLanguages" (none
    // for the system's language). It takes effect at the next launch.
    static void setLanguage(AppLanguage language);
    // "timeLapse": the last time-lapse choice as JSON data; no data, or data that do not decode, read as
    // the default choice.
    static TimeLapseChoice timeLapse();
    // Stores the choice as JSON data under "timeLapse"; a choice that cannot be encoded removes the key.
    static void setTimeLapse(const TimeLapseChoice& choice);
};

}  // namespace verdany
