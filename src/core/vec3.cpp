/*
 * Vectors are normalised through unit() before they are compared or rotated, so callers need not
 * do it. turned() measures with angle() and borrows a perpendicular from basis() when the
 * directions are opposite.
 */
#include "core/vec3.h"

#include <algorithm>

namespace verdany {

namespace {
constexpr double kNoLength = 1e-9;
constexpr double kNoAngle = 1e-6;
}  // namespace

Vec3 Vec3::unit() const {
    const double l = length();
    return l > kNoLength ? Vec3{x / l, y / l, z / l} : up;
}

double Vec3::angle(const Vec3& to) const {
    return std::acos(std::clamp(unit().dot(to.unit()), -1.0, 1.0));
}

std::pair<Vec3, Vec3> Vec3::basis() const {
    const Vec3 n = unit();
    // An axis nearly parallel to `n` would leave a cross product with almost no length, so x
    // replaces z once |n.z| reaches 0.9.
    const Vec3 k = std::fabs(n.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    const Vec3 e1 = n.cross(k).unit();
    return {e1, n.cross(e1).unit()};
}

Vec3 Vec3::turned(const Vec3& toward, double max) const {
    const Vec3 from = unit();
    const Vec3 to = toward.unit();
    const double between = from.angle(to);
    if (between <= max || between <= kNoAngle) return to;
    // The part of `to` perpendicular to `from`, which vanishes for opposite directions. From
    // (1,0,0) toward (0,1,0) with `max` pi/6 the result is about (0.866, 0.5, 0).
    const Vec3 across = to - from * from.dot(to);
    const Vec3 p = across.length() < kNoLength ? from.basis().first : across.unit();
    return (std::cos(max) * from + std::sin(max) * p).unit();
}

Vec3 Vec3::turnedFraction(const Vec3& toward, double fraction) const {
    return turned(toward, fraction * angle(toward));
}

}  // namespace verdany
