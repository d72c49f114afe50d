/*
 * Draws small one-colour icons from vector shapes on a grid of 24 by 24 units. The image methods
 * hand `drawn` a callback; it sizes and scales the bitmap, sets ink and round strokes, runs the
 * callback and marks the image with the pixel ratio, so the shapes are written without regard to
 * pixels. The speed icon is split in two: `speedLayout` computes cells and line measures,
 * `speedTriangles` draws them. `sproutPath` returns a bare path and uses no bitmap.
 */
#include "render/drawn_icon.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/bitmap_context.h"

namespace verdany {
namespace {

constexpr double kGrid = 24;
// Far beyond any toolbar: the side never commits more memory than this.
constexpr double kMaxPixels = 2048;

// The square picture of `size` points whose context is scaled to the design grid and inked in one
// colour with round caps and joins; `body` draws in grid units.
QImage drawn(double size, const IconInk& ink, const std::function<void(BitmapContext&)>& body) {
    const double side = std::ceil(size * ink.pixelRatio);
    // The negated test also refuses NaN, along with sides below one pixel or above the limit; the
    // result is then a null image. Size 18 at ratio 1.5 gives 27 pixels, 1.125 to a grid unit.
    if (!(side >= 1 && side <= kMaxPixels)) return {};
    BitmapContext ctx(static_cast<int>(side), static_cast<int>(side), false);
    if (!ctx.isValid()) return {};
    ctx.scale(side / kGrid, side / kGrid);
    ctx.setFillColor(ink.color);
    ctx.setStrokeColor(ink.color);
    ctx.setLineCap(LineCap::round);
    ctx.setLineJoin(LineJoin::round);
    body(ctx);
    QImage image = ctx.makeImage();
    image.setDevicePixelRatio(ink.pixelRatio);
    return image;
}

QPointF unit(QPointF v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF();
}

// A corner at `corner` between the line from the current point and the line on to `next`, rounded by
// an arc of `radius` tangent to both.
void roundCorner(QPainterPath& path, QPointF corner, QPointF next, double radius) {
    // The path must already have a current point. It is left on the line toward `next`, so calls
    // can be chained around a shape.
    const QPointF from = path.currentPosition();
    const QPointF a = unit(from - corner);
    const QPointF b = unit(next - corner);
    const double cosine = std::clamp(a.x() * b.x() + a.y() * b.y(), -1.0, 1.0);
    const double angle = std::acos(cosine);
    // An angle of 0 would make `reach` divide by zero and a straight line has no corner to round,
    // so both become a plain line.
    if (radius <= 0 || angle < 1e-6 || angle > std::numbers::pi - 1e-6) {
        path.lineTo(corner);
        return;
    }
    // For a right angle and a radius of 0.9 the arc starts 0.9 from the corner, with handles about
    // 0.497 long. `reach` is not limited to the length of the lines, so the radius has to suit the
    // shape.
    const double reach = radius / std::tan(angle / 2);
    const QPointF t1 = corner + a * reach;
    const QPointF t2 = corner + b * reach;
    // The cubic that follows a circular arc of this sweep.
    const double handle = 4.0 / 3.0 * std::tan((std::numbers::pi - angle) / 4) * radius;
    path.lineTo(t1);
    path.cubicTo(t1 - a * handle, t2 - b * handle, t2);
}

QPainterPath leaves(double side) {
    // The right leaf mirrors the left one about x = 12.
    auto x = [side](double u) { return 12 + side * (u - 12); };
    QPainterPath leaf;
    leaf.moveTo(12, 12);
    leaf.cubicTo(x(10), 19, x(6), 21, x(3), 19);
    leaf.cubicTo(x(3), 14, x(8), 12, 12, 12);
    leaf.closeSubpath();
    return leaf;
}

}  // namespace

QImage DrawnIcon::pot(double size, const IconInk& ink) {
    return drawn(size, ink, [](BitmapContext& ctx) {
        QPainterPath body;
        body.moveTo(7, 3);
        body.lineTo(17, 3);
        body.lineTo(19, 14);
        body.lineTo(5, 14);
        body.closeSubpath();
        // The rim begins at y = 14, just where the tapered body ends, so a single fill covers
        // both.
        body.addRoundedRect(QRectF(3, 14, 18, 5), 1, 1);
        ctx.fill(body);
    });
}

QImage DrawnIcon::sprout(double size, const IconInk& ink) {
    return drawn(size, ink, [](BitmapContext& ctx) {
        QPainterPath stem;
        stem.moveTo(12, 2);
        stem.cubicTo(11, 6, 13, 9, 12, 13);
        ctx.setLineWidth(2);
        ctx.stroke(stem);
        ctx.fill(leaves(1));
        ctx.fill(leaves(-1));
    });
}

QImage DrawnIcon::camera(double size, const IconInk& ink) {
    return drawn(size, ink, [](BitmapContext& ctx) {
        ctx.setLineWidth(1.6);
        QPainterPath reels;
        reels.addEllipse(QRectF(3.9, 14.5, 5.8, 5.8));
        reels.addEllipse(QRectF(10.2, 14.5, 6.8, 6.8));
        ctx.stroke(reels);
        QPainterPath body;
        body.addRoundedRect(QRectF(2.6, 5.2, 13.4, 8.2), 1.6, 1.6);
        ctx.stroke(body);
        QPainterPath lens;
        // Left open at x = 16, where the right edge of the body closes the shape.
        lens.moveTo(16, 10.6);
        lens.lineTo(21.2, 13.2);
        lens.lineTo(21.2, 4.8);
        lens.lineTo(16, 7.4);
        ctx.stroke(lens);
    });
}

QImage DrawnIcon::speedPause(double size, const IconInk& ink) {
    return drawn(size, ink, [](BitmapContext& ctx) {
        ctx.setLineWidth(1.1);
        for (const QRectF bar : {QRectF(4, 3, 6, 18), QRectF(14, 3, 6, 18)}) {
            QPainterPath path;
            // Half the line width comes off every side, so fill and stroke together cover the 6 by
            // 18 bar, its corners rounded by the line joins.
            path.addRect(bar.adjusted(0.55, 0.55, -0.55, -0.55));
            ctx.fill(path);
            ctx.stroke(path);
        }
    });
}

TriangleLayout DrawnIcon::speedLayout(const SpeedTriangles& grid) {
    TriangleLayout layout;
    const int64_t rows = grid.rows;
    const int64_t cols = grid.cols;
    if (rows <= 0 || cols <= 0) return layout;
    const auto r = static_cast<double>(rows);
    const auto c = static_cast<double>(cols);
    // Cells and the gaps of 1 between them fill 22 units: two rows are (22 - 1) / 2 = 10.5 high,
    // three columns (22 - 2) / 3, about 6.67 wide, and the first cell starts at 1, 1. A single
    // cell is 16 by 18 and starts at 5, 3.
    const double b = rows == 1 ? 18 : (22 - (r - 1)) / r;
    const double e = cols == 1 ? 16 : (22 - (c - 1)) / c;
    const double shift = cols == 1 ? 1 : 0;
    layout.lineWidth = rows == 3 || grid.filled ? 1.1 : 1.5;
    layout.cornerRadius = 0.9 * std::min(b / 12, 1.0);
    for (int64_t i = 0; i < rows; ++i) {
        for (int64_t j = 0; j < cols; ++j) {
            layout.cells.push_back({shift + 12 - (e * c + c - 1) / 2 + (e + 1) * static_cast<double>(j),
                                    12 - (b * r + r - 1) / 2 + (b + 1) * static_cast<double>(i), e, b});
        }
    }
    return layout;
}

QImage DrawnIcon::speedTriangles(const SpeedTriangles& grid, double size, const IconInk& ink) {
    const TriangleLayout layout = speedLayout(grid);
    return drawn(size, ink, [&](BitmapContext& ctx) {
        ctx.setLineWidth(layout.lineWidth);
        // Half the line width, so that the stroke stays inside its cell.
        const double inset = layout.lineWidth / 2;
        for (const Rect& cell : layout.cells) {
            const QRectF box(cell.x + inset, cell.y + inset, cell.width - 2 * inset, cell.height - 2 * inset);
            // Starting halfway up the left side leaves all three corners to `roundCorner`; a start
            // at a corner would leave that one sharp in the path.
            const QPointF start(box.left(), box.center().y());
            const QPointF lowerLeft(box.left(), box.top());
            const QPointF tip(box.right(), box.center().y());
            const QPointF upperLeft(box.left(), box.bottom());
            QPainterPath triangle;
            triangle.moveTo(start);
            roundCorner(triangle, lowerLeft, tip, layout.cornerRadius);
            roundCorner(triangle, tip, upperLeft, layout.cornerRadius);
            roundCorner(triangle, upperLeft, start, layout.cornerRadius);
            triangle.closeSubpath();
            if (grid.filled) ctx.fill(triangle);
            ctx.stroke(triangle);
        }
    });
}

QPainterPath DrawnIcon::sproutPath(Point p) {
    QPainterPath path;
    // A radius of half the width turns the stem's ends into half circles. The leaves meet at 13,
    // just inside its top at 14.
    path.addRoundedRect(QRectF(p.x - 1.2, p.y, 2.4, 14), 1.2, 1.2);
    for (const double side : {1.0, -1.0}) {
        auto x = [&](double dx) { return p.x + side * dx; };
        QPainterPath leaf;
        leaf.moveTo(p.x, p.y + 13);
        leaf.cubicTo(x(-2), p.y + 20, x(-7), p.y + 22, x(-10), p.y + 20);
        leaf.cubicTo(x(-10), p.y + 15, x(-4), p.y + 13, p.x, p.y + 13);
        leaf.closeSubpath();
        path.addPath(leaf);
    }
    return path;
}

}  // namespace verdany
