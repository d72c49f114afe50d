/*
 * Picks the camera's yaw for a film frame from the kind of side chosen, once for a plant that
 * grows between two angles and once for a cut's spot, where the earlier angle stands still.
 */
#include "timelapse/film_yaw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace verdany {

namespace {

double orbit(double today, int64_t frame, double secondsPerTurn, int64_t fps) {
    // The floor of 0.5 keeps the divisor above zero. At 30 fps and 24 s a turn, frame 180 is 180 /
    // 720 of a turn past today.
    return today + double(frame) / (std::max(secondsPerTurn, 0.5) * double(fps)) * 2 * std::numbers::pi;
}

}  // namespace

double FilmYaw::of(double previous, double angle, double f, int64_t written) const {
    using Kind = TimeLapseOptions::Side::Kind;
    switch (side.kind) {
        case Kind::fixed:
            return side.angle;
        case Kind::current:
            return today;
        case Kind::history:
            if (previous == angle) return angle;
            // remainder brings the difference within half a turn either way: from 3.0 to -3.0 it
            // is 0.28, not -6.0.
            return previous +
                   std::clamp(f, 0.0, 1.0) * std::remainder(angle - previous, 2 * std::numbers::pi);
        case Kind::orbit:
            return orbit(today, written, orbitSecondsPerTurn, fps);
    }
    return today;
}

double FilmYaw::spot(double previous, int64_t frame) const {
    using Kind = TimeLapseOptions::Side::Kind;
    switch (side.kind) {
        case Kind::fixed:
            return side.angle;
        case Kind::current:
            return today;
        case Kind::history:
            return previous;
        case Kind::orbit:
            return orbit(today, frame, orbitSecondsPerTurn, fps);
    }
    return today;
}

}  // namespace verdany
