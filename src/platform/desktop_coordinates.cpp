/*
 * Converts points and rectangles between desktop coordinates, which run upwards from the
 * bottom-left corner of `screen_`, and Qt's, which run downwards. On a screen at (0, 0) of height
 * 1080, desktop y 100 is Qt y 980, and back.
 */
#include "platform/desktop_coordinates.h"

#include <algorithm>
#include <cmath>

namespace verdany {
namespace {

// The nearest whole point; a coordinate beyond Qt's window range is held at its edge, none at all is 0.
int wholePoint(double value) {
    constexpr double limit = 1 << 24;
    // NaN passes through the clamp unchanged, and casting it to int would be undefined.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::round(std::clamp(value, -limit, limit)));
}

}  // namespace

QPointF DesktopCoordinates::toQt(QPointF desktop) const {
    return {screen_.x() + desktop.x(), screen_.y() + screen_.height() - desktop.y()};
}

QPointF DesktopCoordinates::fromQt(QPointF qt) const {
    return {qt.x() - screen_.x(), screen_.y() + screen_.height() - qt.y()};
}

QRectF DesktopCoordinates::toQt(const QRectF& desktop) const {
    const QRectF r = desktop.normalized();
    // Flipping turns the upper edge, y + height, into Qt's top, so that corner is the one
    // converted.
    return {toQt(QPointF(r.x(), r.y() + r.height())), r.size()};
}

QRectF DesktopCoordinates::fromQt(const QRectF& qt) const {
    const QRectF r = qt.normalized();
    return {fromQt(QPointF(r.x(), r.y() + r.height())), r.size()};
}

QRect DesktopCoordinates::windowFrame(const QRectF& desktop) const {
    const QRectF r = toQt(desktop);
    // Edges are rounded, not sizes, so frames that touch still touch: left 10.4 and width 10.3
    // give edges 10 and 21, hence width 11.
    const int left = wholePoint(r.left());
    const int top = wholePoint(r.top());
    const int right = wholePoint(r.left() + r.width());
    const int bottom = wholePoint(r.top() + r.height());
    return {left, top, right - left, bottom - top};
}

QPointF DesktopCoordinates::inView(QPointF point, double height) {
    return {point.x(), height - point.y()};
}

QRectF DesktopCoordinates::inView(const QRectF& rect, double height) {
    const QRectF r = rect.normalized();
    return {r.x(), height - r.y() - r.height(), r.width(), r.height()};
}

}  // namespace verdany
