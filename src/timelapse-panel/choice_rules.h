#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "timelapse-panel/time_lapse_choice.h"

// The rules the time-lapse panel keeps its choice by, as pure functions over values.
namespace verdany::choice_rules {

// The shortest and longest film the panel offers, in seconds.
inline constexpr int64_t minSeconds = 3;
inline constexpr int64_t maxSeconds = 9999;
// The plant's size in the frame, and how far it may move off the middle (of the frame's sides).
inline constexpr double minZoom = 0.4;
inline constexpr double maxZoom = 1.5;
inline constexpr double maxOffset = 0.5;

// The stored choice within the ranges the panel offers, as it is read from the settings: a settings file
// edited by hand cannot give a film of 0 or 10^9 seconds, nor a plant out of the frame. A fixed side's
// angle is wrapped into -180...180; a place that comes out centred at zoom 1 is no place.
TimeLapseChoice clamped(TimeLapseChoice choice);

// The choice at every opening of the panel: a picture backdrop on the scene "prato" and no icons; the
// other fields kept.
TimeLapseChoice atOpening(TimeLapseChoice choice);

// The length a finished typing gives: 1 and 2 become 3, anything above 9999 becomes 9999, and 0 or less
// keeps `old`.
int64_t typedSeconds(int64_t typed, int64_t old);

// The length while the user types: the digits of `text` in their order as a decimal number, taken only
// when it lies within 3...9999; none otherwise ("12a4" reads 124; "2" and "10000" read nothing).
std::optional<int64_t> secondsWhileTyping(const std::string& text);

// An angle in degrees wrapped into -180...180: 360 taken off while above 180, added while below -180.
double wrappedDegrees(double degrees);

// `place` unless it is centred at zoom 1, which the choice keeps as no place.
std::optional<TimeLapseChoice::Place> kept(const TimeLapseChoice::Place& place);

}  // namespace verdany::choice_rules
