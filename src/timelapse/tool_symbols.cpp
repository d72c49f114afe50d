#include "timelapse/tool_symbols.h"

#include <cmath>
#include <numbers>

namespace verdany::ToolSymbols {

namespace {

// The shapes are drawn in the box of a 22-point symbol; `pen` is the outline width at that size.

QPainterPath dropPath() {
    // A teardrop 16 wide and 22 high: a point at the top, a round belly of radius 7.6 below.
    QPainterPath path;
    path.moveTo(8, 21.6);
    path.cubicTo(10.5, 17.6, 15.6, 12.6, 15.6, 8);
    path.arcTo(QRectF(0.4, 0.4, 15.2, 15.2), 0, 180);
    path.cubicTo(0.4, 12.6, 5.5, 17.6, 8, 21.6);
    path.closeSubpath();
    return path;
}

QPainterPath bagBody() {
    // A sack 20 wide and 17 high with a rounded bottom and a tied neck.
    QPainterPath path;
    path.moveTo(4.2, 16.6);
    path.lineTo(15.8, 16.6);
    path.cubicTo(19.2, 12.8, 19.8, 8, 19.4, 4.4);
    path.cubicTo(19, 1.4, 17, 0.4, 14.4, 0.4);
    path.lineTo(5.6, 0.4);
    path.cubicTo(3, 0.4, 1, 1.4, 0.6, 4.4);
    path.cubicTo(0.2, 8, 0.8, 12.8, 4.2, 16.6);
    path.closeSubpath();
    return path;
}

QPainterPath bagHandle() {
    QPainterPath path;
    path.moveTo(6.4, 16.6);
    path.cubicTo(6.4, 21.4, 13.6, 21.4, 13.6, 16.6);
    return path;
}

void drawBag(BitmapContext& ctx, bool filled, double pen) {
    ctx.setLineWidth(pen);
    ctx.setLineCap(LineCap::round);
    ctx.setLineJoin(LineJoin::round);
    if (filled)
        ctx.fill(bagBody());
    else
        ctx.stroke(bagBody());
    ctx.stroke(bagHandle());
}

void drawScissors(BitmapContext& ctx, double pen) {
    // Two finger rings at the lower left and upper left, two blades crossing toward the right.
    ctx.setLineWidth(pen);
    ctx.setLineCap(LineCap::round);
    ctx.setLineJoin(LineJoin::round);
    ctx.stroke([] {
        QPainterPath rings;
        rings.addEllipse(QPointF(4.6, 4.6), 3.6, 3.6);
        rings.addEllipse(QPointF(4.6, 15.4), 3.6, 3.6);
        return rings;
    }());
    for (const double side : {1.0, -1.0}) {
        // Each blade runs from its ring past the pivot at (11, 10) to a point at the right.
        QPainterPath blade;
        blade.moveTo(7.4, 10 - side * 3.4);
        blade.lineTo(23.4, 10 + side * 4.6);
        blade.lineTo(21.6, 10 + side * 6.2);
        blade.lineTo(7.8, 10 - side * 1.2);
        blade.closeSubpath();
        ctx.fill(blade);
        ctx.stroke(blade);
    }
    ctx.fillEllipse(QRectF(10, 9, 2, 2));
}

void drawHand(BitmapContext& ctx, double pen) {
    // A raised open hand: palm, four fingers and a thumb, outlined.
    QPainterPath hand;
    hand.setFillRule(Qt::WindingFill);
    hand.addRoundedRect(QRectF(3.4, 1, 12.2, 11.6), 5, 5);
    const double fingers[4][3] = {{3.6, 10, 8}, {6.8, 10, 10.6}, {10, 10, 11.4}, {13.2, 10, 9.6}};
    for (const auto& f : fingers) hand.addRoundedRect(QRectF(f[0], f[1], 2.6, f[2] + 1.4), 1.3, 1.3);
    QPainterPath thumb;
    thumb.moveTo(3.8, 5);
    thumb.lineTo(1, 10.6);
    thumb.cubicTo(0.4, 11.8, 1.8, 12.8, 2.8, 11.8);
    thumb.lineTo(5.6, 8);
    thumb.closeSubpath();
    hand.addPath(thumb);
    ctx.setLineWidth(pen);
    ctx.setLineJoin(LineJoin::round);
    ctx.stroke(hand.simplified());
}

}  // namespace

std::optional<ToolPicture> symbol(const std::string& name, double pointSize, Weight weight) {
    const double k = pointSize / 22;
    const double pen = weight == Weight::semibold ? 2.1 : 1.6;
    const auto scaled = [k](double w, double h, std::function<void(BitmapContext&)> draw) {
        return ToolPicture{w * k, h * k, [k, draw = std::move(draw)](BitmapContext& ctx) {
                               ctx.save();
                               ctx.scale(k, k);
                               draw(ctx);
                               ctx.restore();
                           }};
    };
    if (name == "drop.fill") return scaled(16, 22, [](BitmapContext& ctx) { ctx.fill(dropPath()); });
    if (name == "drop")
        return scaled(16, 22, [pen](BitmapContext& ctx) {
            ctx.setLineWidth(pen);
            ctx.stroke(dropPath());
        });
    if (name == "bag.fill") return scaled(20, 22, [pen](BitmapContext& ctx) { drawBag(ctx, true, pen); });
    if (name == "bag") return scaled(20, 22, [pen](BitmapContext& ctx) { drawBag(ctx, false, pen); });
    if (name == "scissors") return scaled(24, 20, [pen](BitmapContext& ctx) { drawScissors(ctx, pen); });
    if (name == "hand.raised") return scaled(18, 23, [pen](BitmapContext& ctx) { drawHand(ctx, pen); });
    return std::nullopt;
}

}  // namespace verdany::ToolSymbols
