#pragma once

#include <cmath>
#include <cstdint>

#include "core/point.h"
#include "core/rect.h"
#include "core/supports.h"

// Plane geometry shared by the ivy's planting, branching and growth step.
namespace verdany::ivy_geometry {

// `a` brought into (-pi, pi], as the angle of the vector (cos a, sin a).
inline double wrap(double a) {
    return std::atan2(std::sin(a), std::cos(a));
}

inline double midX(const Rect& r) {
    return (r.minX() + r.maxX()) / 2;
}
inline double midY(const Rect& r) {
    return (r.minY() + r.maxY()) / 2;
}
inline Point centre(const Rect& r) {
    return {midX(r), midY(r)};
}

// Whether `p` lies in `r`, its lower and left edges included and its upper and right edges not.
inline bool contains(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

// `r` shrunk by `dx` on its left and right and by `dy` on its top and bottom (grown when negative); a
// rectangle shrunk past nothing is empty and contains no point.
inline Rect insetBy(const Rect& r, double dx, double dy) {
    const double w = r.maxX() - r.minX() - 2 * dx;
    const double h = r.maxY() - r.minY() - 2 * dy;
    if (!(w >= 0 && h >= 0)) return Rect{0, 0, 0, 0};
    return Rect{r.minX() + dx, r.minY() + dy, w, h};
}

// The test by which an attached shoot finds its icon again: centres less than 6 points apart on both axes.
inline bool near(Point a, Point b) {
    return std::fabs(a.x - b.x) < 6 && std::fabs(a.y - b.y) < 6;
}

// Whether a wall at `x` stands on the left half of the area. A model without supports compares with
// 0, so to it every wall on screen stands on the right.
inline bool leftOfMiddle(double x, const Supports* supports) {
    return supports ? x < midX(supports->area) : x < 0;
}

}  // namespace verdany::ivy_geometry
