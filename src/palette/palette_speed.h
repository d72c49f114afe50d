#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "panels/icon_help.h"

namespace verdany {

// One speed the palette offers, with its texts (localization keys), the speed icon's grid of triangles,
// the picker's caption and the index into the speed table.
struct PaletteSpeed {
    std::string name;
    std::string detail;
    std::string info;
    int64_t rows = 1;
    int64_t cols = 1;
    std::string shortName;
    int64_t index = 0;

    static const std::array<PaletteSpeed, 4>& all();
    // The entry for a speed table index; none for the speeds the palette does not offer.
    static const PaletteSpeed* find(int64_t index);
};

// The turbo as the palette sees it, read from plant time's settings.
struct TurboState {
    bool running = false;
    int64_t cyclesLeft = 0;
    double lastStart = 0;  // seconds since the reference date
    // Turbo cycles left shown as days (one day is two cycles).
    int64_t daysLeft() const { return (cyclesLeft + 1) / 2; }
    // Seconds until the turbo may start again; 0 when it may.
    double wait(double now) const;
    // The turbo button's action runs only with no turbo running and no wait left.
    bool canStart(double now) const { return !running && wait(now) <= 0; }
};

// How the palette's speed button looks for a speed, the turbo and a held time. A speed the picker does not
// offer (the first start's, or one chosen elsewhere) shows by its name in the speed table, with the
// triangles of the offered speed nearest in pace, or the pause when it stops time.
struct SpeedKeyLook {
    bool pause = false;
    int64_t rows = 1;
    int64_t cols = 1;
    bool filled = false;
    std::string title;  // already localized
    IconHelp help;
    friend bool operator==(const SpeedKeyLook&, const SpeedKeyLook&) = default;
};
SpeedKeyLook speedKeyLook(int64_t speed, bool stopped, const TurboState& turbo);

// How the picker's turbo button looks at `now`.
struct TurboButtonLook {
    bool chosen = false;
    double alpha = 1;
    std::string text;  // already localized
    friend bool operator==(const TurboButtonLook&, const TurboButtonLook&) = default;
};
TurboButtonLook turboButtonLook(bool stopped, const TurboState& turbo, double now);

// Which of the picker's buttons are marked: the pause exactly when time is held, a speed when it is the
// current one with time running and no turbo.
bool speedChosen(const PaletteSpeed& speed, int64_t current, bool stopped, const TurboState& turbo);

// The text of the turbo question for `plants` plants on the desktop.
std::string turboQuestion(int64_t plants);

// The pause button's help: time held by a tool cannot be chosen here.
IconHelp pauseHelp();

}  // namespace verdany
