#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace verdany {

// The one crossing between desktop points and Qt's coordinates. Desktop points have their origin at
// the lower left of the plants' screen and y up; a rectangle in them is given by its lower-left corner
// as (x, y, width, height). Qt's global coordinates have their origin at the top left of the virtual
// desktop and y down. A point is a Qt logical pixel; Qt applies the device pixel ratio itself.
class DesktopCoordinates {
public:
    // `screen` is the plants' screen's geometry in Qt's global coordinates.
    explicit DesktopCoordinates(QRect screen) : screen_(screen) {}

    const QRect& screen() const { return screen_; }

    QPointF toQt(QPointF desktop) const;
    QPointF fromQt(QPointF qt) const;
    QRectF toQt(const QRectF& desktop) const;
    QRectF fromQt(const QRectF& qt) const;
    // A window frame for a desktop rectangle, its edges on whole points (nearest, halves away from 0).
    QRect windowFrame(const QRectF& desktop) const;

    // Inside one view `height` points tall: the same flip between its y-up points (origin at its lower
    // left) and the widget's y-down coordinates. It is its own inverse.
    static QPointF inView(QPointF point, double height);
    static QRectF inView(const QRectF& rect, double height);

private:
    QRect screen_;
};

}  // namespace verdany
