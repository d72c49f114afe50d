#pragma once

#include <utility>

#include "core/point.h"
#include "core/rect.h"
#include "core/vec3.h"

namespace verdany {

// Where a plant on the screen can be seen, in model points: the screen widened on every side by its own
// larger side, across as far from the base as the screen reaches, and as deep, since a turn about the
// base can bring anything that near into view. Building cuts what lies outside into as few pieces as
// will do, so that a model of any size costs no more than what the screen can show.
struct ShownVolume {
    Vec3 lo;
    Vec3 hi;

    static ShownVolume around(const Rect& screen, Point base);

    // The stretch [from, to] of the segment from `a` to `b`, as fractions of it, inside the volume:
    // {0, 1} for a segment wholly inside, an empty stretch for one wholly outside or not finite.
    std::pair<double, double> span(const Vec3& a, const Vec3& b) const;
};

}  // namespace verdany
