#pragma once

#include <array>
#include <cstdint>

#include "desktop/speed.h"
#include "platform/setting.h"

namespace verdany {

// The settings that several parts of the application share, each declared once with its key, the
// default it reads as and the values its control offers, which every stored value is held to. Settings
// that one part alone uses are declared by that part.
struct Prefs {
    static constexpr std::array<double, 5> sizeOptions{0.75, 1.0, 1.25, 1.5, 2.0};
    static constexpr std::array<double, 4> fpsOptions{1, 2, 4, 0};
    static constexpr std::array<double, 4> slowOptions{4, 12, 24, 48};
    static constexpr std::array<double, 4> quotaOptions{0, 0.3, 0.5, 0.7};

    // The index of the chosen speed in the speed table, and of the last one that lets time run. A new
    // user starts at the natural speed, the first the palette's picker offers.
    static constexpr Setting<int64_t> speed{"speed", 6, {.least = 0, .most = Speed::count - 1}};
    static constexpr Setting<int64_t> lastRunning{"lastRunning", 6, {.least = 1, .most = Speed::count - 1}};
    // Plant windows drawn at the screen's pixel density; false draws one pixel per point.
    static constexpr Setting<bool> retina{"retina", true};
    // The desktop icons are read and shade the plants.
    static constexpr Setting<bool> finderIcons{"luceIconeFinder", true};
    // The speed to return to when the running turbo ends; -1 while no turbo runs.
    static constexpr Setting<int64_t> turboBack{"turboRitorno", -1, {.least = -1, .most = Speed::count - 1}};
    // Hover help is shown.
    static constexpr Setting<bool> infoTips{"infoTips", true};
    // A plant's scale is the screen's height in points / 1440 × plantSize.
    static constexpr Setting<double> plantSize{
        "plantSize", 1.25, {.least = sizeOptions.front(), .most = sizeOptions.back()}};
    // The share of the desktop the plants may cover together; 0 is no limit.
    static constexpr Setting<double> quota{"quota", 0, {.least = 0, .most = quotaOptions.back()}};
    // How strongly the other plants' shade and branches count in a plant's light and room.
    static constexpr Setting<double> foreignShade{"foreignShade", 0.5, {.least = 0, .most = 1}};
    static constexpr Setting<double> foreignSpace{"foreignSpace", 0.6, {.least = 0, .most = 1}};
    // The least light left under a desktop icon.
    static constexpr Setting<double> iconLight{"iconLight", 0.25, {.least = 0, .most = 1}};
    // Frames per second of a cycle's animation; 0 is the standard 30.
    static constexpr Setting<double> maxFps{"maxFps", 0, {.offered = fpsOptions}};
    // Drawing steps per cycle of a flat plant.
    static constexpr Setting<double> slowSteps{"slowSteps", 12, {.offered = slowOptions}};
    // The care severity that gentle mode put aside and gives back when it ends.
    static constexpr Setting<double> severitaVera{"severitaVera", 1, {.least = 0, .most = 1}};
};

}  // namespace verdany
