/*
 * Draws the axe and the shovel from fixed paths and works out the hot point of each. Every part is
 * laid out around its own origin, then moved and turned into the 24-unit square by the context.
 * The hot points repeat those same moves by hand, so a changed offset, angle or scale must be
 * changed in both places. Images are made by scaling the picture's box to a square bitmap and
 * running its draw function.
 */
#include "timelapse/tool_icons.h"

#include <cmath>
#include <numbers>

#include <QPainterPathStroker>

namespace verdany::ToolIcons {

namespace {

Point turned(Point p, double angle) {
    return {p.x * std::cos(angle) - p.y * std::sin(angle), p.x * std::sin(angle) + p.y * std::cos(angle)};
}

// (0, -11) turned by -45 degrees is about (-7.78, -7.78); times 1.12 and moved by 12 it lands near
// (3.29, 3.29).
Point shovelTipPoint() {
    const Point tip = turned({0, -11}, -std::numbers::pi / 4);
    return {12 + shovelScale * tip.x, 12 + shovelScale * tip.y};
}

// (8.4, -0.8) turned by -0.68 is about (6.03, -5.90), which puts the edge near (19.63, 11.30).
Point axeEdgePoint() {
    const Point head = turned({8.4, -0.8}, -0.68);
    return {13.6 + head.x, 17.2 + head.y};
}

QPainterPath axeHandle() {
    QPainterPath path;
    path.moveTo(2.6, 3.6);
    path.cubicTo(6.2, 4.4, 10.2, 11.4, 13.6, 17.2);
    path.lineTo(15, 19);
    return path;
}

QPainterPath axeHead() {
    QPainterPath path;
    path.moveTo(-2.6, 2.4);
    path.lineTo(3.8, 2.4);
    path.lineTo(7.4, 3.9);
    path.quadTo(9.4, -0.6, 6.6, -5.6);
    path.lineTo(3.6, -2.1);
    path.lineTo(-2.6, -2.1);
    path.closeSubpath();
    return path;
}

std::optional<QImage> rasterised(const ToolPicture& picture, double size) {
    // Rounding comes before the check and the scaling, so 23.6 fills a whole 24-pixel bitmap at a
    // scale of 1.
    const int side = static_cast<int>(std::round(size));
    if (side < 1) return std::nullopt;
    BitmapContext ctx(side, side, false);
    if (!ctx.isValid()) return std::nullopt;
    ctx.scale(side / picture.width, side / picture.height);
    picture.draw(ctx);
    return ctx.makeImage();
}

}  // namespace

// Computed at start-up, so the static initialisers of other source files must not rely on these
// two.
const Point shovelTip = shovelTipPoint();
const Point axeEdge = axeEdgePoint();

void drawAxe(BitmapContext& ctx, AxeStyle style) {
    ctx.save();
    ctx.setLineCap(LineCap::round);
    ctx.setLineJoin(LineJoin::round);
    if (style == AxeStyle::solid) {
        ctx.setLineWidth(2.7);
        ctx.stroke(axeHandle());
    } else {
        QPainterPathStroker stroker;
        stroker.setWidth(2.9);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setMiterLimit(4);
        ctx.setLineWidth(1.36);
        // The handle becomes a band 2.9 wide whose contour alone is stroked, leaving it hollow:
        // 2.9 - 1.36 = 1.54 clear inside, 4.26 across outside. Simplifying first removes overlaps
        // that would show as extra lines.
        ctx.stroke(stroker.createStroke(axeHandle()).simplified());
    }
    // The head's origin sits where the handle's curve ends. Moving before turning keeps it there,
    // as the head then turns about that point.
    ctx.translate(13.6, 17.2);
    ctx.rotate(-0.68);
    ctx.setLineWidth(line);
    const QPainterPath head = axeHead();
    if (style == AxeStyle::solid) {
        ctx.fill(head);
        ctx.stroke(head);
    } else {
        // The head hides the handle behind it.
        ctx.save();
        // Erases anything already in the context under the head, not just the handle. The inner
        // save and restore confine this mode to the fill, or the outline stroked next would erase
        // as well.
        ctx.setBlendMode(BlendMode::clear);
        ctx.fill(head);
        ctx.restore();
        ctx.stroke(head);
    }
    ctx.restore();
}

void drawShovel(BitmapContext& ctx, bool filledBlade, double gripHalf) {
    ctx.save();
    ctx.setLineCap(LineCap::round);
    ctx.setLineJoin(LineJoin::round);
    ctx.translate(12, 12);
    ctx.rotate(-std::numbers::pi / 4);
    ctx.scale(shovelScale, shovelScale);
    ctx.setLineWidth(line);
    QPainterPath blade;
    blade.moveTo(-4.6, -1.2);
    blade.lineTo(4.6, -1.2);
    blade.lineTo(4.6, -6.2);
    blade.quadTo(4.6, -9.6, 0, -11);
    blade.quadTo(-4.6, -9.6, -4.6, -6.2);
    blade.closeSubpath();
    if (filledBlade) ctx.fill(blade);
    ctx.stroke(blade);
    QPainterPath shaft;
    // With a filled blade the shaft starts at the blade's upper edge; otherwise it reaches 3.2
    // units down into the open outline.
    shaft.moveTo(0, filledBlade ? -1.2 : -4.4);
    shaft.lineTo(0, 6.6);
    ctx.stroke(shaft);
    // The grip's arc bulges toward the shaft: y up, clockwise from angle 0 to pi.
    QPainterPath grip;
    grip.moveTo(-gripHalf, 11);
    grip.lineTo(gripHalf, 11);
    grip.lineTo(gripHalf, 10);
    // The arc starts at the current point, so no joining line appears, and dips to 10 -
    // `gripHalf`. For 3.2 that is 6.8, close enough to the shaft's end at 6.6 for the strokes to
    // meet.
    grip.arcTo(QRectF(-gripHalf, 10 - gripHalf, 2 * gripHalf, 2 * gripHalf), 0, 180);
    grip.closeSubpath();
    ctx.stroke(grip);
    ctx.restore();
}

ToolPicture axePicture() {
    return {24, 24, [](BitmapContext& ctx) { drawAxe(ctx, AxeStyle::outline); }};
}

ToolPicture shovelPicture() {
    return {24, 24, [](BitmapContext& ctx) { drawShovel(ctx, false, 3.2); }};
}

std::optional<QImage> axe(double size) {
    return rasterised(axePicture(), size);
}

std::optional<QImage> shovel(double size) {
    return rasterised(shovelPicture(), size);
}

}  // namespace verdany::ToolIcons
