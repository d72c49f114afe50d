#pragma once

#include <vector>

#include "core/point.h"

namespace verdany {

class RandomSource;

// The keyframes of one fall, one every thirtieth of a second: a picture swinging and drifting down to
// the ground, then settling flat. Falling leaves, petals and flowers share it, each with its own start.
struct LeafPath {
    // Seconds between keyframes.
    static constexpr double frame = 1.0 / 30;
    // The longest fall before the landing, in keyframes (90 s).
    static constexpr int maxFallFrames = 2700;
    // Keyframes of the landing (0.7 s).
    static constexpr int landingFrames = 21;

    // Where a fall starts and what bounds it: the picture's centre at the start, the ground line, the
    // least and greatest x of the centre, and the picture's angle (radians) and size (points) on the plant.
    struct Start {
        Point from;
        double ground = 0;
        double minX = 0;
        double maxX = 0;
        double leafAngle = 0;
        double size = 0;
    };

    std::vector<Point> points;   // the centre of the picture, in the points of the layer it falls in
    std::vector<double> angles;  // its turn about the centre, radians; one per point
    double duration = 0;         // seconds

    // A fall from `start` with its speed, swing, tilt, drift and phase drawn from `random`: it swings
    // fastest through the middle of each swing, bounces its drift off the sides, lands 0.15 of its size
    // (at least 2 points) above the ground, and ends turned by half turns to the side nearest its swing.
    static LeafPath make(const Start& start, RandomSource& random);
};

}  // namespace verdany
