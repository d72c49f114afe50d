#pragma once

#include <cstdint>
#include <set>

#include "timelapse/time_lapse_options.h"
#include "timelapse/time_lapse_plan.h"
#include "timelapse/tool_kind.h"

namespace verdany {

// How a film spends its frames: per growth day (fractional; the frame loop carries the fraction from
// day to day), per cut, and on the tool pauses it shows.
struct Pace {
    double perCycle = 0;
    int64_t perCut = 1;
    double toolScale = 1;      // on every shown pause's hold: 1, between 0.5 and 1, or 0.5
    std::set<int64_t> pauses;  // sequence numbers of the records whose pause is shown
    int64_t toolFrames = 0;    // all shown pauses together

    friend bool operator==(const Pace&, const Pace&) = default;
};

// Seconds of film a tool pause holds at scale 1.
double holdSeconds(ToolKind tool);

// The frames of one tool pause: at least 1, round(scale × seconds × fps), the product in that order.
int64_t holdFrames(ToolKind tool, double scale, int64_t fps);

// The length in seconds of a film of `days` growth days without a target length, cuts or pauses:
// holds and growth frames over fps. The growth frames are counted as the film counts them, each day
// adding its unrounded share and carrying the fraction, so that the length shown before a film agrees
// with the film.
double seconds(int64_t days, const TimeLapseOptions& options);

// The pace of a film of `plan`. With a target length the film is fitted to it: cuts and tool pauses
// together get at most a third of it, the lightest pauses are dropped when they do not fit at half
// their length, and growth keeps at least half a second.
Pace pace(const TimeLapseOptions& options, const TimeLapsePlan& plan);

}  // namespace verdany
