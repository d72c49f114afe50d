#pragma once

#include <optional>
#include <vector>

#include "core/vec3.h"

namespace verdany {

// One root outside a turning pot, as a 3D polyline in pot space: x to the right, y up, z towards the
// viewer, the axis through the base point. Drawn in front of or behind the pot at every yaw.
struct Root3D {
    // Where a root leaves a crack, and the radius of the dark shade drawn there.
    struct Start {
        Vec3 p;
        double r = 0;
    };

    std::vector<Vec3> pts;
    std::vector<double> hw;      // half width at each point
    int lit = 0;                 // leading points that carry a highlight
    double rw = 0;               // the root's width scale
    std::optional<Start> start;  // none for roots that arch over the rim
};

}  // namespace verdany
