#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "desktop/passage.h"
#include "desktop/plant_clock.h"

namespace verdany {

// The debug panel's rules over plain values: which item a pop-up selects, what the "Lato" slider and the
// live line show, and what the thirst test and the switch to flat drawing do. Every result is finite,
// whatever the clock or the care holds, so that nothing undefined reaches a label, a slider or an
// integer.

// The position of the item equal to `value` among `offered`, else `fallback`. Exact comparison: a stored
// value between two items selects the fallback and is not written back.
int64_t offeredIndex(std::span<const double> offered, double value, int64_t fallback);

// A side angle in radians as the "Lato" slider shows it, in degrees from 0 up to 360: -pi/2 is 270,
// 5pi/2 is 90. A non-finite angle shows 0.
double sideDegrees(double angle);

// How far the plant is through its passage at `now`, 0 to 1: the frozen progress, else the running
// clock's. A passage of no length (a cycle of 0 s) is over as soon as it starts.
double passageProgress(const PlantClock& clock, double now);

// The live line of the selected plant: "25 % di 120 s", " (in pausa)" after it while the plant is held
// below the end, "fermo" once it is held at the end, with " (lavoro in corso…)" while jobs are pending.
std::string liveLine(const PlantClock& clock, double now, int64_t pending);

// The passage of a plant that leaves 3D drawing: a short morph once its passage has ended and no job
// is pending, else its clock kept.
Passage flatPassage(double progress, int64_t pending);
inline constexpr double flatMorphSeconds = 1.5;

// The days of thirst that the thirst test gives a plant whose thirst rises by `rise` a cycle: the
// quotient rounded half away from zero. None (the count stays) when the quotient is no whole number the
// model can hold: a rise of 0, a negative or non-finite one.
std::optional<int64_t> thirstDays(double thirst, double rise);

// A value as a slider from `least` to `most` may show it: clamped into the range, the least for a
// non-finite value.
double sliderValue(double value, double least, double most);

}  // namespace verdany
