#pragma once

#include <cstdint>

#include "timelapse/time_lapse_options.h"

namespace verdany {

// The camera angles of a solid plant's film. `today` is the side the plant was last stored at.
struct FilmYaw {
    TimeLapseOptions::Side side;
    double today = 0;
    double orbitSecondsPerTurn = 24;
    int64_t fps = 30;

    // The yaw of frame `written` growing from `previous` to `angle` by `f`: fixed, today's, the
    // history's the shorter way round, or an orbit of one turn per orbitSecondsPerTurn (at least 0.5 s).
    double of(double previous, double angle, double f, int64_t written) const;
    // The yaw a cut's spot is seen at in frame `frame`, the previous state's angle standing for the
    // history.
    double spot(double previous, int64_t frame) const;
};

}  // namespace verdany
