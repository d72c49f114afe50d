#pragma once

#include <algorithm>
#include <limits>

namespace verdany {

// A rectangle in points with its origin at the lower left, y up. The null rectangle (no place at all)
// is the identity of `united`.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return std::min(x, x + width); }
    double maxX() const { return std::max(x, x + width); }
    double minY() const { return std::min(y, y + height); }
    double maxY() const { return std::max(y, y + height); }

    static Rect null() {
        const double inf = std::numeric_limits<double>::infinity();
        return {inf, inf, 0, 0};
    }
    bool isNull() const { return x == std::numeric_limits<double>::infinity(); }

    // The smallest rectangle holding both.
    Rect united(const Rect& other) const {
        if (isNull()) return other;
        if (other.isNull()) return *this;
        const double x0 = std::min(minX(), other.minX());
        const double y0 = std::min(minY(), other.minY());
        return {x0, y0, std::max(maxX(), other.maxX()) - x0, std::max(maxY(), other.maxY()) - y0};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace verdany
