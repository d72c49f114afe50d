/*
 * Computes a fall frame by frame, with y growing upwards: a swinging descent until the picture is
 * just above its resting height, then a fixed number of landing frames that blend height and angle
 * to rest. The landing is added even when there is no descent, so points and angles are never
 * empty.
 */
#include "desktop/leaf_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/smoothstep.h"
#include "desktop/random_source.h"

namespace verdany {
namespace {

// A clamp that holds even when the bounds cross, as they do for a picture wider than its window.
double within(double value, double lo, double hi) {
    // When the bounds cross, the upper one wins: within(5, 10, 4) is 4. std::clamp would be
    // undefined there.
    return std::min(std::max(value, lo), hi);
}

}  // namespace

LeafPath LeafPath::make(const Start& start, RandomSource& random) {
    constexpr double pi = std::numbers::pi;
    // The fall's character, drawn in this order.
    const double speed = random.closed(20, 28);
    const double period = random.closed(3.2, 4.6);
    const double swing = random.closed(14, 24);
    const double tilt = random.closed(0.35, 0.55);
    double drift = random.closed(-6, 6);
    const double phase = random.halfOpen(0, 2 * pi);

    // For size 20 the picture rests 3 points above the ground and the swinging ends at 10. A start
    // at or below that height gets the landing alone, lasting 0.7 s.
    const double landing = start.ground + std::max(0.15 * start.size, 2.0);
    const double stop = landing + 0.35 * start.size;

    LeafPath path;
    double t = 0;
    if (start.from.y > stop) {
        double centre = start.from.x;
        double y = start.from.y;
        path.points.reserve(128);
        path.angles.reserve(128);
        for (int k = 1; k <= maxFallFrames && y > stop; ++k) {
            t = k * frame;
            const double ease = smoothstep(t / 0.8);
            const double theta = phase + 2 * pi * t / period;
            centre += drift * ease / 30;
            // Subtracting sin(phase) makes the sway start from zero at any phase, so the picture
            // leaves its place without a jump.
            const double sway = swing * (std::sin(theta) - std::sin(phase)) * ease;
            if (sway + centre < start.minX || sway + centre > start.maxX) {
                drift = -drift;
                // Moves the centre line a full swing inside the side, so the reversed drift isn't
                // flipped straight back on the next frame.
                centre = std::min(std::max(centre, start.minX + swing), start.maxX - swing);
            }
            const double x = within(sway + centre, start.minX, start.maxX);
            // The factor runs from 0.35 at the ends of a swing to 1.65 in its middle and averages
            // 1, so `speed` is the mean descent in points per second once the easing is over.
            y -= speed * ease * (1.3 * std::cos(theta) * std::cos(theta) + 0.35) / 30;
            path.points.push_back({x, y});
            path.angles.push_back(tilt * ease * (std::cos(phase) - std::cos(theta)));
        }
    }

    const double last = path.angles.empty() ? 0 : path.angles.back();
    double rest = std::isfinite(start.leafAngle) ? -start.leafAngle : 0;
    // Half turns bring the rest angle within a quarter turn of the last one, which avoids a spin
    // on landing: last 0.2 and rest 3 differ by 2.8, so rest becomes about -0.14.
    rest = last + std::fmod(rest - last, 2 * pi);
    while (rest - last > pi / 2) rest -= pi;
    while (rest - last < -pi / 2) rest += pi;

    const Point from = path.points.empty() ? start.from : path.points.back();
    for (int j = 1; j <= landingFrames; ++j) {
        const double e = smoothstep(j * frame / 0.7);
        path.points.push_back({from.x, from.y + (landing - from.y) * e});
        path.angles.push_back(last + (rest - last) * e);
    }
    path.duration = t + 0.7;
    return path;
}

}  // namespace verdany
