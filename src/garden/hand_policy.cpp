/*
 * Works out the geometry of moving things by hand: where a dragged base lands, when a pointer has
 * travelled, how far a turn goes and which pot catches a point. The functions keep no state, and
 * catchingPot tests the area that catchArea gives.
 */
#include "garden/hand_policy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/desk.h"

namespace verdany {

Point draggedBase(Point pointer, Point from, Point base, Size screen, const HandPolicy& policy) {
    const Point t{pointer.x + base.x - from.x, pointer.y + base.y - from.y};
    // Raised first, then lowered: on a screen too small for the margins the upper limit wins.
    const double x = std::min(std::max(t.x, policy.sideMargin), screen.width - policy.sideMargin);
    const double y = std::min(std::max(t.y, Desk::lowestBase), screen.height - policy.topMargin);
    return {std::round(x), std::round(y)};
}

bool travelled(Point from, Point now, double zoom, double travel) {
    return std::hypot(now.x - from.x, now.y - from.y) * zoom >= travel;
}

// Ten model points at zoom 2 are 20 screen points; at 0.5 degrees each the angle grows by 10
// degrees, about 0.17 radians.
double turnedAngle(double angle, double dx, double zoom, const HandPolicy& policy) {
    return angle + dx * zoom * policy.turnPerPoint * std::numbers::pi / 180;
}

// The floor of 60 holds up to a width of about 66; a pot 100 wide needs 90.
double dropDistance(const PotKind& kind) {
    return std::max(60.0, 0.9 * kind.width);
}

Rect catchArea(const PotKind& kind, Point base, const HandPolicy& policy) {
    const Rect r = kind.rect(base);
    return {r.x - policy.catchSides, r.y - policy.catchEnds, r.width + 2 * policy.catchSides,
            r.height + 2 * policy.catchEnds};
}

bool trunkFits(const PotKind& kind, double trunk) {
    return kind.maxTrunk >= trunk;
}

std::optional<size_t> catchingPot(std::span<const CatchingPot> pots, Point point, const HandPolicy& policy) {
    for (size_t i = pots.size(); i-- > 0;) {
        const Rect area = catchArea(pots[i].kind, pots[i].base, policy);
        if (point.x >= area.minX() && point.x < area.maxX() && point.y >= area.minY() &&
            point.y < area.maxY())
            return i;
    }
    return std::nullopt;
}

}  // namespace verdany
