#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace verdany {

// A 2D affine transform of a layer's plane, y up: a point (x, y) goes to (a x + c y + tx, b x + d y + ty).
// Layers turn, squash and move by it about their anchor point.
struct LayerTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    // The parts a transform is taken apart into for animating it: scale first, then a shear of y along
    // x, then a turn (radians, counter-clockwise), then a move.
    struct Parts {
        double scaleX = 1;
        double scaleY = 1;
        double shear = 0;
        double rotation = 0;
        double tx = 0;
        double ty = 0;
    };

    static LayerTransform identity() { return {}; }
    static LayerTransform rotation(double radians);
    static LayerTransform scale(double sx, double sy);
    static LayerTransform translation(double dx, double dy);
    static LayerTransform of(const Parts& parts);

    // This transform followed by `next`: a point goes through this one first.
    LayerTransform then(const LayerTransform& next) const;
    QPointF map(QPointF point) const;
    // The smallest rectangle holding the image of `rect`.
    QRectF mapRect(const QRectF& rect) const;
    // Whether it moves no point.
    bool isIdentity() const;

    Parts parts() const;
    // The turn of the transform, radians in (−π, π].
    double rotationAngle() const;
    // The same scale, shear and move with the turn set to `radians`.
    LayerTransform withRotation(double radians) const;

    // The same transform for Qt's y-up painting coordinates (points as Qt maps them, row vectors).
    QTransform toQTransform() const;

    friend bool operator==(const LayerTransform&, const LayerTransform&) = default;
};

// The transform `f` of the way from `from` to `to`, part by part, turning the short way round, so that a
// turn of a squashed picture stays a turn and does not shrink through the middle.
LayerTransform interpolate(const LayerTransform& from, const LayerTransform& to, double f);

}  // namespace verdany
