/*
 * Computes the box of model space worth building and clips segments to it. `around` makes the box
 * from the screen and the base, and `span` narrows a segment axis by axis to the fractions inside
 * it.
 */
#include "render/shown_volume.h"

#include <algorithm>
#include <cmath>

namespace verdany {

// A screen 400 wide and 800 high from the origin, with the base at x = 100, has margin 800 and
// across 300 + 800 = 1100, so x runs from -1000 to 1200.
ShownVolume ShownVolume::around(const Rect& screen, Point base) {
    const double margin = std::max(screen.width, screen.height);
    const double across =
        std::max(std::abs(base.x - screen.minX()), std::abs(screen.maxX() - base.x)) + margin;
    return {{base.x - across, screen.minY() - margin, -across},
            {base.x + across, screen.maxY() + margin, across}};
}

std::pair<double, double> ShownVolume::span(const Vec3& a, const Vec3& b) const {
    constexpr std::pair<double, double> none{1, 1};
    if (!a.isFinite() || !b.isFinite()) return none;
    double from = 0;
    double to = 1;
    // Each axis narrows the stretch to where the segment lies between the volume's two faces.
    const double starts[] = {a.x, a.y, a.z};
    const double moves[] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double lows[] = {lo.x, lo.y, lo.z};
    const double highs[] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis) {
        const double start = starts[axis];
        const double move = moves[axis];
        // A segment parallel to the faces would divide by zero; it is wholly between them or
        // wholly out.
        if (move == 0) {
            if (start < lows[axis] || start > highs[axis]) return none;
            continue;
        }
        double enter = (lows[axis] - start) / move;
        double leave = (highs[axis] - start) / move;
        if (enter > leave) std::swap(enter, leave);
        from = std::max(from, enter);
        to = std::min(to, leave);
        if (!(from < to)) return none;
    }
    return {from, to};
}

}  // namespace verdany
