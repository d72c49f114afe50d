/*
 * Turns a solid model about the upright line through its base to its view angle, and finds the
 * internodes at a point of the picture. Screen position and depth are the two halves of one
 * rotation, and the turned copy stores both in its nodes. The hit test reads those stored
 * coordinates as they are and does no turning itself, so a turned view has to be made first.
 */
#include <algorithm>
#include <cmath>

#include "core/growth_model.h"

namespace verdany {

namespace {

// Below this squared length a heading seen from the view points nearly at the viewer, and its
// angle on screen says nothing.
constexpr double kFacingViewer = 0.0025;

// The screen angle of a heading seen at view angle v, when it is not pointing at the viewer.
std::optional<double> viewedAngle(const Vec3& h, double cosV, double sinV) {
    const double hx = cosV * h.x - sinV * h.z;
    if (h.y * h.y + hx * hx > kFacingViewer) return std::atan2(h.y, hx);
    return std::nullopt;
}

}  // namespace

Point GrowthModel::screen(const Vec3& p) const {
    // At a quarter turn with base.x 100, the point (130, 50, 20) lands at x = 100 + 0 - 20 = 80,
    // and its depth is 30.
    return {base.x + (p.x - base.x) * std::cos(viewAngle) - p.z * std::sin(viewAngle), p.y};
}

double GrowthModel::depth(const Vec3& p) const {
    return (p.x - base.x) * std::sin(viewAngle) + p.z * std::cos(viewAngle);
}

GrowthModel GrowthModel::viewed() const {
    GrowthModel copy = copying(*this);
    if (!solid()) return copy;
    const double cosV = std::cos(viewAngle);
    const double sinV = std::sin(viewAngle);
    for (Node& n : copy.nodes) {
        if (n.removed) continue;
        // Both ends are read before anything is written, since screen and depth each need the
        // unturned x and z.
        const Vec3 s = n.s3();
        const Vec3 p = n.p3();
        n.start = screen(s);
        n.pos = screen(p);
        n.z0 = depth(s);
        n.z = depth(p);

        // A heading that faces the viewer gives no angle; the drawn segment then decides, and if
        // that is too short as well, dir stays as it was.
        if (const auto angle = viewedAngle(n.heading3(), cosV, sinV))
            n.dir = *angle;
        else if (std::hypot(n.pos.x - n.start.x, n.pos.y - n.start.y) > 0.001)
            n.dir = std::atan2(n.pos.y - n.start.y, n.pos.x - n.start.x);
        if (n.axisHeading)
            if (const auto angle = viewedAngle(*n.axisHeading, cosV, sinV)) n.axisAngle = *angle;
        // Buds without an angle of their own take n.dir, so it must be settled by now.
        if (n.tip) n.tip->angle = viewedAngle(n.tip->heading3(), cosV, sinV).value_or(n.dir);
        for (Bud& b : n.buds) b.angle = viewedAngle(b.heading3(), cosV, sinV).value_or(n.dir);
    }
    return copy;
}

// Tests whether b carries on from a nearly straight. The offset is the distance of a's end from
// the line between a's start and b's end: with ends (10, 1, 0) and (20, 0, 0) from the origin it
// is 20 / 20 = 1.
bool GrowthModel::mergeable3(const Node& a, const Node& b, double maxTurn, double maxLen) const {
    const Vec3 along = a.p3() - a.s3();
    if (!(along.angle(b.p3() - b.s3()) < maxTurn)) return false;
    const Vec3 w = b.p3() - a.s3();
    const double span = w.length();
    const double off = along.cross(w).length() / std::max(span, 0.001);
    return off <= std::max(scale, 0.4 * a.width) && span <= maxLen;
}

ShearsHits GrowthModel::shearsHits(Point at, double tolerance, double target, bool noLeaves) const {
    ShearsHits hits;
    double topFront = 0;
    int64_t topOrder = 0;
    const bool turned = solid();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.removed || (noLeaves && n.yuccaLeaf)) continue;
        const double r = n.width / 2;
        const double grow = tolerance + r;
        if (at.x < std::min(n.start.x, n.pos.x) - grow || at.x > std::max(n.start.x, n.pos.x) + grow ||
            at.y < std::min(n.start.y, n.pos.y) - grow || at.y > std::max(n.start.y, n.pos.y) + grow)
            continue;

        const double ex = n.pos.x - n.start.x;
        const double ey = n.pos.y - n.start.y;
        const double lengthSquared = ex * ex + ey * ey;
        // The nearest point of the axis, as a fraction kept within the segment; an internode with
        // no drawn length is measured from its start.
        const double t =
            lengthSquared > 0
                ? std::clamp(((at.x - n.start.x) * ex + (at.y - n.start.y) * ey) / lengthSquared, 0.0, 1.0)
                : 0.0;
        const double d = std::hypot(at.x - (n.start.x + t * ex), at.y - (n.start.y + t * ey));
        const ShearsHit hit{static_cast<int64_t>(i), t, d - r};

        if (turned) {
            if (d <= std::max(target, r)) {
                const double z0 = n.z0.value_or(0);
                const double z1 = n.z.value_or(0);
                // With no drawn length the internode runs along the line of sight, so its nearer
                // end counts.
                const double depthAt = lengthSquared > 0 ? z0 + t * (z1 - z0) : std::max(z0, z1);
                // Depth of the round surface under the point: radius 5, offset 3 and axis depth 10
                // give 4 + 10 = 14. Beyond the radius the axis depth alone is used.
                const double front = std::sqrt(std::max(r * r - d * d, 0.0)) + depthAt;
                if (!hits.top || front > topFront) {
                    hits.top = hit;
                    topFront = front;
                }
            }
        } else if (hit.distance <= 0) {
            // A flat plant has no depth, so the lowest branching order wins, then the point lying
            // deepest inside the edge.
            if (!hits.top || n.order < topOrder ||
                (n.order == topOrder && hit.distance < hits.top->distance)) {
                hits.top = hit;
                topOrder = n.order;
            }
        }
        if (hit.distance <= tolerance && (!hits.near || hit.distance < hits.near->distance)) hits.near = hit;
    }
    return hits;
}

}  // namespace verdany
