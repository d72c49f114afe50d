/*
 * Measures, shortens and widens polylines and turns them into closed outlines for filling. `cut`
 * and `taper` both work by arc length, summed segment by segment, so the spacing of the points
 * does not change where a line ends or how fast it narrows. `addOutline` appends such an outline
 * to a path as a closed sub-path, and `notch` builds its triangle and passes it on the same way.
 * No state is kept between calls.
 */
#include "pots/polyline.h"

#include <algorithm>
#include <cmath>

namespace verdany {
namespace {

constexpr double kTiny = 1e-6;

double distance(QPointF a, QPointF b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// The direction from `a` to `b`, its length floored so that a repeated point gives no division by zero.
QPointF unit(QPointF a, QPointF b) {
    return (b - a) / std::max(distance(a, b), kTiny);
}

}  // namespace

double length(const Polyline& points) {
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
    return total;
}

Polyline cut(const Polyline& points, double length) {
    if (points.empty()) return {};
    Polyline out{points.front()};
    double remaining = length;
    for (size_t i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1];
        const QPointF b = points[i];
        const double segment = distance(a, b);
        if (segment >= remaining) {
            // Cutting (0,0), (10,0), (10,10) to 14 uses up 10 on the first segment and ends at
            // (10,4). The floor matters when a repeated point meets a remaining length of 0: the
            // fraction becomes 0 instead of 0 / 0.
            out.push_back(a + (b - a) * (remaining / std::max(segment, kTiny)));
            return out;
        }
        out.push_back(b);
        remaining -= segment;
    }
    return out;
}

QPolygonF taper(const Polyline& points, const Taper& shape) {
    const size_t n = points.size();
    if (n < 2) return {};
    std::vector<double> along(n, 0);
    for (size_t j = 1; j < n; ++j) along[j] = along[j - 1] + distance(points[j - 1], points[j]);
    const double total = std::max(along.back(), kTiny);
    const double flareLen = std::max(shape.flareLen, kTiny);

    QPolygonF left;
    QPolygonF right;
    left.reserve(static_cast<qsizetype>(n));
    right.reserve(static_cast<qsizetype>(n));
    for (size_t j = 0; j < n; ++j) {
        // An inner point takes the direction from its predecessor to its successor, so both sides
        // turn evenly at a bend; the end points use their single segment.
        const QPointF dir = unit(points[j == 0 ? 0 : j - 1], points[std::min(j + 1, n - 1)]);
        const QPointF normal(-dir.y(), dir.x());
        // With `w0` 6 and `power` 1 the fall is 0.5 halfway along, giving a half width of 1.5
        // before the flare is added.
        const double fall = std::pow(std::max(0.0, 1 - along[j] / total), shape.power);
        const double half =
            std::max(shape.tip, shape.w0 / 2 * fall) + shape.flare * std::exp(-along[j] / flareLen);
        left << points[j] + normal * half;
        right << points[j] - normal * half;
    }

    QPolygonF outline = left;
    // Appended backwards, so that the outline runs around the end and returns to the start without
    // crossing itself.
    for (auto it = right.crbegin(); it != right.crend(); ++it) outline << *it;
    if (shape.roundStart) {
        const QPointF start = points[0];
        const QPointF t = unit(points[0], points[1]);
        const double radius = distance(start, left.front());
        // The angles 0 and 180 degrees would repeat the first right and left points, so only the
        // steps between them are added; k = 4 lies straight behind the start.
        for (int k = 1; k <= 7; ++k) {
            const double theta = k * M_PI / 8;
            const QPointF side(t.y(), -t.x());
            outline << start + radius * (std::cos(theta) * side - std::sin(theta) * t);
        }
    }
    return outline;
}

void notch(const Polyline& points, QPainterPath& notches, double w, double scale) {
    if (points.size() < 2) return;
    const QPointF a = points[0];
    const QPointF d = unit(points[0], points[1]);
    const double halfBase = 0.45 * w + 0.3 * scale;
    const double depth = 0.9 * w + 0.5 * scale;
    addOutline(notches, QPolygonF({QPointF(a.x() - halfBase, a.y()), a + depth * d,
                                   QPointF(a.x() + halfBase, a.y())}));
}

void addOutline(QPainterPath& path, const QPolygonF& outline) {
    if (outline.isEmpty()) return;
    path.addPolygon(outline);
    path.closeSubpath();
}

}  // namespace verdany
