/*
 * Does the arithmetic of 2D affine transforms: building and chaining them, mapping points and
 * rectangles, and splitting them into scale, shear, turn and move. For a transform that does not
 * flatten the plane, of(parts()) gives the same matrix up to rounding. withRotation and
 * interpolate rest on that: they take the parts, change them and build again, so the order of
 * steps in of and the formulas in parts must change together.
 */
#include "platform/layer_transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace verdany {

LayerTransform LayerTransform::rotation(double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

LayerTransform LayerTransform::scale(double sx, double sy) {
    return {sx, 0, 0, sy, 0, 0};
}

LayerTransform LayerTransform::translation(double dx, double dy) {
    return {1, 0, 0, 1, dx, dy};
}

// The order matters: with scaleX 2 and tx 10, x = 3 goes to 16, because the move is not scaled.
LayerTransform LayerTransform::of(const Parts& parts) {
    return scale(parts.scaleX, parts.scaleY)
        .then({1, 0, parts.shear, 1, 0, 0})
        .then(rotation(parts.rotation))
        .then(translation(parts.tx, parts.ty));
}

// The matrix product with n on the left. The existing move passes through n before n's own is
// added: a move by 5 followed by a scale by 2 has tx 10.
LayerTransform LayerTransform::then(const LayerTransform& n) const {
    return {n.a * a + n.c * b, n.b * a + n.d * b,          n.a * c + n.c * d,
            n.b * c + n.d * d, n.a * tx + n.c * ty + n.tx, n.b * tx + n.d * ty + n.ty};
}

QPointF LayerTransform::map(QPointF p) const {
    return {a * p.x() + c * p.y() + tx, b * p.x() + d * p.y() + ty};
}

QRectF LayerTransform::mapRect(const QRectF& rect) const {
    // Under a turn any corner can be the outermost, so all four are mapped. A unit square turned
    // by 45° needs a box about 1.41 wide and high.
    const QPointF corners[4] = {map(rect.topLeft()), map(rect.topRight()), map(rect.bottomLeft()),
                                map(rect.bottomRight())};
    double x0 = corners[0].x(), x1 = x0, y0 = corners[0].y(), y1 = y0;
    for (const QPointF& p : corners) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool LayerTransform::isIdentity() const {
    // An exact comparison: a turn by 2π is not the identity, because its computed sine is not
    // quite zero.
    return *this == identity();
}

// The columns (a, b) and (c, d) are the images of the x and y axes: the first gives the x scale and the
// turn, what is left of the second after taking out its share along the first gives the shear and the y
// scale. A mirror is carried by a negative x scale.
LayerTransform::Parts LayerTransform::parts() const {
    Parts p{.tx = tx, .ty = ty};
    double x0 = a, x1 = b, y0 = c, y1 = d;
    p.scaleX = std::hypot(x0, x1);
    // The x axis has collapsed and gives no direction, so the turn comes from the y axis, which
    // stands a quarter turn ahead: an image of (0, 2) has angle π/2 and thus turn 0.
    if (p.scaleX == 0) {
        p.scaleY = std::hypot(y0, y1);
        p.rotation = p.scaleY == 0 ? 0 : std::atan2(y1, y0) - std::numbers::pi / 2;
        return p;
    }
    x0 /= p.scaleX;
    x1 /= p.scaleX;
    double shear = x0 * y0 + x1 * y1;
    y0 -= shear * x0;
    y1 -= shear * x1;
    p.scaleY = std::hypot(y0, y1);
    // The shear acts after the scale in of, so the share along x is shear × scaleY. For the
    // columns (1, 0) and (3, 2) that is 3 = 1.5 × 2.
    if (p.scaleY != 0) shear /= p.scaleY;
    // A negative cross product means a mirror. Flipping the x direction makes (-1, 0), (0, 1) a
    // scaleX of -1 without a turn, not a half turn.
    if (x0 * y1 - x1 * y0 < 0) {
        p.scaleX = -p.scaleX;
        x0 = -x0;
        x1 = -x1;
        shear = -shear;
    }
    p.shear = shear;
    p.rotation = std::atan2(x1, x0);
    return p;
}

double LayerTransform::rotationAngle() const {
    return parts().rotation;
}

LayerTransform LayerTransform::withRotation(double radians) const {
    Parts p = parts();
    p.rotation = radians;
    return of(p);
}

QTransform LayerTransform::toQTransform() const {
    return {a, b, c, d, tx, ty};
}

LayerTransform interpolate(const LayerTransform& from, const LayerTransform& to, double f) {
    // The ends return the given matrices without the rounding of a split, and f outside 0 to 1
    // does not overshoot.
    if (f <= 0) return from;
    if (f >= 1) return to;
    const LayerTransform::Parts p = from.parts();
    const LayerTransform::Parts q = to.parts();
    // Brings the difference into [−π, π]: from 170° to −170° it is −340°, which becomes +20°.
    double turn = std::remainder(q.rotation - p.rotation, 2 * std::numbers::pi);
    auto mix = [f](double x, double y) { return x + (y - x) * f; };
    return LayerTransform::of({.scaleX = mix(p.scaleX, q.scaleX),
                               .scaleY = mix(p.scaleY, q.scaleY),
                               .shear = mix(p.shear, q.shear),
                               .rotation = p.rotation + turn * f,
                               .tx = mix(p.tx, q.tx),
                               .ty = mix(p.ty, q.ty)});
}

}  // namespace verdany
