#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "timelapse/pace.h"
#include "timelapse/time_lapse_options.h"
#include "timelapse/time_lapse_plan.h"

namespace verdany {

// Where each record of a film ends and how long each tool pause lasts, counted without drawing: the
// timing the data-history export writes.
struct FrameTimes {
    struct PauseFrames {
        int64_t seq = 0;
        std::string tool;  // "forbici", "accetta", "giardiniere", or "pala" for every other tool
        int64_t frames = 0;
        friend bool operator==(const PauseFrames&, const PauseFrames&) = default;
    };

    double seconds = 0;  // the target length asked for, 0 when none was
    int64_t fps = 30;
    bool tools = true;
    double perCycle = 0;
    int64_t perCut = 1;
    int64_t holdStart = 1;
    int64_t holdEnd = 0;
    int64_t total = 0;                // frames of the whole film
    std::map<int64_t, int64_t> ends;  // sequence number → frames up to the end of that record, pause included
    std::vector<PauseFrames> pauses;  // in film order
};

// The timing of a film of `plan` with `options`, as the frame loop spends its frames.
FrameTimes frameTimes(const TimeLapseOptions& options, const TimeLapsePlan& plan);

}  // namespace verdany
