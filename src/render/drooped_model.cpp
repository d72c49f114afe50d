/*
 * Bends the thin wood of a copied model toward the ground, once flat with angles and once in space
 * with quaternions. Both versions walk the node list a single time from the front: a node takes
 * over the turn its parent has gathered, adds a share of its own and is hung on the parent's moved
 * end. That needs the parent earlier in the list, so a node without such a parent stays where it
 * is. Segments change direction and place but keep their length.
 */
#include "render/drooped_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/growth_model.h"
#include "render/display_widths.h"

namespace verdany {

namespace {

constexpr double pi = std::numbers::pi;

// A rotation as a unit quaternion; the wilting composes one per node along each branch.
struct Quat {
    double w = 1;
    double x = 0;
    double y = 0;
    double z = 0;
};

// b after a: rotating by the product is rotating by a, then by b.
Quat after(const Quat& b, const Quat& a) {
    return {b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z, b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
            b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x, b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w};
}

// Applies the rotation with two cross products instead of a matrix. This holds for a unit
// quaternion only; another one would also change the length of `v`.
Vec3 rotate(const Quat& q, const Vec3& v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = u.cross(v) * 2;
    return v + t * q.w + u.cross(t);
}

// The shortest rotation taking the direction of `from` to that of `to`; a half turn about a perpendicular
// axis when they are opposite.
Quat between(const Vec3& from, const Vec3& to) {
    const Vec3 a = from.unit();
    const Vec3 b = to.unit();
    const double d = a.dot(b);
    // Near a half turn both 1 + d and the cross product vanish, and the general formula below
    // would divide by almost nothing.
    if (d < -1 + 1e-12) {
        const Vec3 axis = a.basis().first;
        return {0, axis.x, axis.y, axis.z};
    }
    const Vec3 c = a.cross(b);
    // These are the half angle's cosine and sine times a common factor, which the division by `n`
    // removes. At a right angle d is 0 and |c| is 1, so n is √2 and w becomes 0.707, the cosine of
    // 45°.
    Quat q{1 + d, c.x, c.y, c.z};
    const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

// A list of the wrong length is ignored, so that the result can be indexed by node.
std::vector<double> widthsFor(const GrowthModel& model, const std::vector<double>* widths) {
    if (widths && widths->size() == model.nodes.size()) return *widths;
    return displayWidths(model);
}

double referenceWidth(const GrowthModel& model) {
    return model.scale * (model.species.look.shape == LeafShape::needles ? 1.2 : 1.6);
}

bool hasEarlierParent(const Node& n, size_t i) {
    return n.parent && *n.parent >= 0 && size_t(*n.parent) < i;
}

}  // namespace

GrowthModel droopedModel(const GrowthModel& model, double amount, const std::vector<double>* widths) {
    GrowthModel out = GrowthModel::copying(model);
    if (amount <= 0) return out;
    const std::vector<double> w = widthsFor(model, widths);
    const double a = referenceWidth(model);
    std::vector<double> turn(model.nodes.size(), 0.0);
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const Node& old = model.nodes[i];
        if (old.removed || !hasEarlierParent(old, i)) continue;
        const size_t p = static_cast<size_t>(*old.parent);
        const double dx = old.pos.x - old.start.x;
        const double dy = old.pos.y - old.start.y;
        const double len = std::hypot(dx, dy);
        const double phi = std::atan2(dy, dx);
        // Wood as wide as `a` or wider gets 0 and only follows its parent; with a = 1.6, a width
        // of 0.4 gives 0.75.
        const double r = std::clamp((a - w[i]) / a, 0.0, 1.0);
        double heading = phi + turn[p];
        const double down = -pi / 2 - heading;
        // Sine and cosine wrap the difference into -π to π, so the branch sinks by the shorter
        // way. A level one pointing right has -90° to go and, with `amount` and `r` at 1, turns a
        // fifth of that, 18°.
        heading += std::atan2(std::sin(down), std::cos(down)) * amount * 0.2 * r;
        turn[i] = heading - phi;
        Node& n = out.nodes[i];
        // Adding the parent's displacement, instead of starting at its end, keeps any offset
        // between the two.
        const Point moved{out.nodes[p].pos.x - model.nodes[p].pos.x,
                          out.nodes[p].pos.y - model.nodes[p].pos.y};
        n.start = {old.start.x + moved.x, old.start.y + moved.y};
        n.pos = {n.start.x + len * std::cos(heading), n.start.y + len * std::sin(heading)};
        n.dir = old.dir + turn[i];
    }
    return out;
}

GrowthModel droopedModel3(const GrowthModel& model, double amount, const std::vector<double>* widths) {
    GrowthModel out = GrowthModel::copying(model);
    if (amount <= 0 || !model.species.solid) return out;
    const std::vector<double> w = widthsFor(model, widths);
    const double a = referenceWidth(model);
    const Vec3 down{0, -1, 0};
    std::vector<Quat> rotation(model.nodes.size());
    auto end = [](const Node& n) { return Vec3{n.pos.x, n.pos.y, n.z.value_or(0)}; };
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const Node& old = model.nodes[i];
        if (old.removed || !hasEarlierParent(old, i)) continue;
        const size_t p = static_cast<size_t>(*old.parent);
        const Vec3 start{old.start.x, old.start.y, old.z0.value_or(0)};
        const Vec3 v = end(old) - start;
        const Vec3 u = rotate(rotation[p], v);
        const double r = std::clamp((a - w[i]) / a, 0.0, 1.0);
        rotation[i] = rotation[p];
        // A segment too short to have a direction just inherits the parent's rotation.
        if (u.length() > 1e-6 && r > 0) {
            const Vec3 target = u.turned(down, amount * 0.2 * r * u.angle(down));
            rotation[i] = after(between(u, target), rotation[p]);
        }
        const Quat& R = rotation[i];
        Node& n = out.nodes[i];
        const Vec3 newStart = start + (end(out.nodes[p]) - end(model.nodes[p]));
        const Vec3 newEnd = newStart + rotate(R, v);
        n.start = {newStart.x, newStart.y};
        n.z0 = newStart.z;
        n.pos = {newEnd.x, newEnd.y};
        n.z = newEnd.z;
        n.heading = rotate(R, old.heading.value_or(Vec3::fromAngle(old.dir)));
        if (old.axisHeading) n.axisHeading = rotate(R, *old.axisHeading);
        auto turnBud = [&](Bud& b) { b.heading = rotate(R, b.heading.value_or(Vec3::fromAngle(b.angle))); };
        if (n.tip) turnBud(*n.tip);
        for (Bud& b : n.buds) turnBud(b);
        const double fx = newEnd.x - newStart.x;
        const double fy = newEnd.y - newStart.y;
        // A segment running almost straight along z has no direction in the drawing's plane, so
        // its old `dir` stays.
        if (std::hypot(fx, fy) > 0.001) n.dir = std::atan2(fy, fx);
    }
    return out;
}

}  // namespace verdany
