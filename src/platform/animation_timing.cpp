#include "platform/animation_timing.h"

#include <algorithm>
#include <cmath>

namespace verdany {
namespace {

// The y of the cubic Bézier curve from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2) at the
// x `t`: the curve's parameter for that x is found by Newton's method, falling back to bisection where
// the slope is too flat.
double cubic(double x1, double y1, double x2, double y2, double t) {
    auto at = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    auto slope = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double error = at(x1, x2, s) - t;
        if (std::abs(error) < 1e-7) return at(y1, y2, s);
        const double d = slope(x1, x2, s);
        if (std::abs(d) < 1e-6) break;
        s = std::clamp(s - error / d, 0.0, 1.0);
    }
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = at(x1, x2, s);
        if (std::abs(x - t) < 1e-7) break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return at(y1, y2, s);
}

}  // namespace

double ease(Easing easing, double t) {
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (easing) {
        case Easing::linear:
            return t;
        case Easing::easeIn:
            return cubic(0.42, 0, 1, 1, t);
        case Easing::easeOut:
            return cubic(0, 0, 0.58, 1, t);
        case Easing::easeInEaseOut:
            return cubic(0.42, 0, 0.58, 1, t);
        case Easing::standard:
            return cubic(0.25, 0.1, 0.25, 1, t);
    }
    return t;
}

double FrameRateRange::chosen(double fallback) const {
    double rate = preferred > 0 ? preferred : maximum > 0 ? maximum : fallback;
    if (maximum > 0) rate = std::min(rate, maximum);
    if (minimum > 0) rate = std::max(rate, minimum);
    return rate;
}

}  // namespace verdany
