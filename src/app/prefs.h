#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/app_language.h"
#include "app/time_lapse_choice.h"
#include "platform/defaults_store.h"

namespace verdany {

// The settings that several parts of the application share, read from `DefaultsStore::standard()` on
// every call. A getter converts what is stored as a conditional cast would: a number becomes an integer
// only when its value is integral, a real only when the real holds it exactly, a bool only when it is 0
// or 1; a text converts to no number. An absent key or a value that does not convert reads as the
// getter's default, and nothing is written back.
struct Prefs {
    static constexpr std::array<double, 5> sizeOptions{0.75, 1.0, 1.25, 1.5, 2.0};
    static constexpr std::array<double, 4> fpsOptions{1, 2, 4, 0};
    static constexpr std::array<double, 4> slowOptions{4, 12, 24, 48};
    static constexpr std::array<double, 4> quotaOptions{0, 0.3, 0.5, 0.7};

    static int64_t speed();              // "speed", 1
    static int64_t lastRunning();        // "lastRunning", 1
    static bool retina();                // "retina", true
    static bool finderIcons();           // "luceIconeFinder", true
    static int64_t turboBack();          // "turboRitorno", -1
    static bool infoTips();              // "infoTips", true
    static AppLanguage language();       // "lingua", system
    static TimeLapseChoice timeLapse();  // "timeLapse", the default choice

    // Every real setting is read here, each key always with the same default ("plantSize" 1.25,
    // "quota" 0, "foreignShade" 0.5, "foreignSpace" 0.6, "iconLight" 0.25, "maxFps" 0,
    // "slowSteps" 12, "severitaVera" 1).
    static double doubleValue(const std::string& key, double defaultValue);
    // An integer setting read by the same rules ("turboCicli" 0).
    static int64_t intValue(const std::string& key, int64_t defaultValue);

    // Stores the language under "lingua", and the matching language order under "AppleLanguages" (none
    // for the system's language). It takes effect at the next launch.
    static void setLanguage(AppLanguage language);
    // Stores the choice as JSON data under "timeLapse"; a choice that cannot be encoded removes the key.
    static void setTimeLapse(const TimeLapseChoice& choice);

    // The conditional casts of the reading rules.
    static std::optional<int64_t> asInt(const DefaultsValue& value);
    static std::optional<double> asDouble(const DefaultsValue& value);
    static std::optional<bool> asBool(const DefaultsValue& value);
};

}  // namespace verdany
