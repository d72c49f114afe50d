#pragma once

#include <cmath>
#include <numbers>

namespace verdany {

// `a` brought into [-pi, pi] by whole turns; pi itself stays.
inline double wrapAngle(double a) {
    constexpr double pi = std::numbers::pi;
    if (!std::isfinite(a)) return a;
    // Far out, where subtracting a turn no longer changes the number, the remainder comes first; the
    // angles of a plant lie within a few turns and take the loop alone.
    if (std::fabs(a) > 64 * pi) a = std::remainder(a, 2 * pi);
    while (a > pi) a -= 2 * pi;
    while (a < -pi) a += 2 * pi;
    return a;
}

// `a` turned toward `b` by the fraction `t`, the shorter way round.
inline double angleToward(double a, double b, double t) {
    return a + t * std::atan2(std::sin(b - a), std::cos(b - a));
}

}  // namespace verdany
