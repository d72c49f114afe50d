/*
 * Draws a fixed set of symbols from hand-placed lines and curves. symbol() matches the name, picks
 * the outline width from the weight and returns a picture whose size and drawing function are both
 * scaled from the 22-point design. The helpers work in unscaled design units with y up, so the y
 * of a QRectF is its lower edge. They set line width, caps and joins freely but leave the colours
 * to the caller, because the wrapper in symbol() saves and restores the context around them.
 */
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
    // Qt counts angles toward smaller y, which is down here, so this half turn goes from (15.6, 8)
    // under the belly to (0.4, 8), where the left side takes over.
    path.arcTo(QRectF(0.4, 0.4, 15.2, 15.2), 0, 180);
    path.cubicTo(0.4, 12.6, 5.5, 17.6, 8, 21.6);
    path.closeSubpath();
    return path;
}

QPainterPath bagBody() {
    // A sack 20 wide and 17 high with a rounded bottom and a tied neck.
    QPainterPath path;
    // The two halves mirror each other about x = 10 (4.2 and 15.8, 0.6 and 19.4), so a change on
    // one side needs its twin on the other.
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
    // Left open, with both ends on the neck line at y = 16.6. The control points at 21.4 pull the
    // curve up to only 20.2, which leaves room for the pen below the box top at 22.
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
    // Stroked in the filled form too, since filling the loop would make it solid. This is why the
    // weight still matters for a filled bag.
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
    // The sign of side mirrors the blade about y = 10: with 1 it rises from (7.4, 6.6) to (23.4,
    // 14.6), with -1 it falls from (7.4, 13.4) to (23.4, 5.4).
    for (const double side : {1.0, -1.0}) {
        // Each blade runs from its ring past the pivot at (11, 10) to a point at the right.
        QPainterPath blade;
        blade.moveTo(7.4, 10 - side * 3.4);
        blade.lineTo(23.4, 10 + side * 4.6);
        blade.lineTo(21.6, 10 + side * 6.2);
        blade.lineTo(7.8, 10 - side * 1.2);
        blade.closeSubpath();
        ctx.fill(blade);
        // Stroking over the fill thickens the blade by half a pen on each side and rounds its
        // corners.
        ctx.stroke(blade);
    }
    ctx.fillEllipse(QRectF(10, 9, 2, 2));
}

void drawHand(BitmapContext& ctx, double pen) {
    // A raised open hand: palm, four fingers and a thumb, outlined.
    QPainterPath hand;
    // Palm, fingers and thumb overlap. Under the default odd-even rule, areas covered twice would
    // count as outside.
    hand.setFillRule(Qt::WindingFill);
    hand.addRoundedRect(QRectF(3.4, 1, 12.2, 11.6), 5, 5);
    // Left edge, base and height of each finger. The base at 10 lies inside the palm, which
    // reaches up to 12.6, so the shapes join; the third finger is the tallest and ends at 10 +
    // 11.4 + 1.4 = 22.8.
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
    // Merges the overlapping shapes into one contour first; otherwise the edges inside the hand
    // would be stroked as well.
    ctx.stroke(hand.simplified());
}

// The palette's and the cards' symbols, drawn in a 22-unit box with outlines of width `pen`.

void outline(BitmapContext& ctx, double pen) {
    ctx.setLineWidth(pen);
    ctx.setLineCap(LineCap::round);
    ctx.setLineJoin(LineJoin::round);
}

QPainterPath circle(double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

void drawPower(BitmapContext& ctx, double pen) {
    outline(ctx, pen);
    QPainterPath ring;
    // Moves to the start of the arc first, because arcTo would otherwise draw a line to it from
    // the path's current point.
    ring.arcMoveTo(QRectF(2, 1, 18, 18), 120);
    ring.arcTo(QRectF(2, 1, 18, 18), 120, -240 - 60);
    ctx.stroke(ring);
    QPainterPath bar;
    bar.moveTo(11, 21);
    bar.lineTo(11, 11);
    ctx.stroke(bar);
}

void drawUndoArrow(BitmapContext& ctx, double pen) {
    outline(ctx, pen);
    QPainterPath path;
    path.moveTo(6, 15);
    path.lineTo(14, 15);
    path.cubicTo(18.5, 15, 20, 12, 20, 9.5);
    path.cubicTo(20, 7, 18.5, 4, 14, 4);
    path.lineTo(9, 4);
    ctx.stroke(path);
    QPainterPath head;
    // The point of the head lies at x = 5.5, half a unit beyond the shaft's end at 6, and its arms
    // run back 4.5 units at 45 degrees.
    head.moveTo(10, 19.5);
    head.lineTo(5.5, 15);
    head.lineTo(10, 10.5);
    ctx.stroke(head);
}

QPainterPath leafPath() {
    QPainterPath path;
    // Stem end at (3, 3), tip at (20, 20). The second curve is the first with x and y swapped,
    // which keeps the leaf symmetric about its diagonal.
    path.moveTo(3, 3);
    path.cubicTo(3, 14, 9, 20, 20, 20);
    path.cubicTo(20, 9, 14, 3, 3, 3);
    path.closeSubpath();
    return path;
}

void drawLeaf(BitmapContext& ctx, double pen) {
    outline(ctx, pen);
    ctx.stroke(leafPath());
    QPainterPath vein;
    // Starts outside the leaf, so that its first part reads as the stalk, and stops short of the
    // tip.
    vein.moveTo(1.5, 1.5);
    vein.lineTo(15, 15);
    ctx.stroke(vein);
}

void drawArchiveBox(BitmapContext& ctx, double pen) {
    outline(ctx, pen);
    QPainterPath lid;
    lid.addRoundedRect(QRectF(1.5, 14, 19, 5.5), 1.5, 1.5);
    ctx.stroke(lid);
    QPainterPath box;
    // Open at the top: the lid's lower edge at y = 14 closes it.
    box.moveTo(3, 14);
    box.lineTo(3, 2.5);
    box.lineTo(19, 2.5);
    box.lineTo(19, 14);
    ctx.stroke(box);
    QPainterPath handle;
    handle.moveTo(8, 10);
    handle.lineTo(14, 10);
    ctx.stroke(handle);
}

void drawHeart(BitmapContext& ctx, double pen) {
    outline(ctx, pen);
    QPainterPath path;
    // Starts at the bottom point and runs up the left side to the notch at (11, 17). The right
    // side is the same curves mirrored about x = 11.
    path.moveTo(11, 2.5);
    path.cubicTo(5, 7, 1.5, 10.5, 1.5, 14.5);
    path.cubicTo(1.5, 17.5, 3.8, 19.8, 6.5, 19.8);
    path.cubicTo(8.6, 19.8, 10.2, 18.6, 11, 17);
    path.cubicTo(11.8, 18.6, 13.4, 19.8, 15.5, 19.8);
    path.cubicTo(18.2, 19.8, 20.5, 17.5, 20.5, 14.5);
    path.cubicTo(20.5, 10.5, 17, 7, 11, 2.5);
    path.closeSubpath();
    ctx.stroke(path);
}

void drawLetterInCircle(BitmapContext& ctx, double pen, bool info) {
    outline(ctx, pen);
    ctx.stroke(circle(11, 11, 9.5));
    if (info) {
        ctx.fillEllipse(QRectF(9.9, 14.2, 2.2, 2.2));
        QPainterPath stem;
        stem.moveTo(11, 11.5);
        stem.lineTo(11, 5.5);
        ctx.stroke(stem);
        return;
    }
    // A "g": a round bowl and a tail that hooks under it.
    ctx.stroke(circle(10.5, 12, 3.2));
    QPainterPath tail;
    // Starts on the right edge of the bowl, 10.5 + 3.2 = 13.7, so bowl and tail touch.
    tail.moveTo(13.7, 15.5);
    tail.lineTo(13.7, 8);
    tail.cubicTo(13.7, 5, 9, 4.5, 7.5, 6.5);
    ctx.stroke(tail);
}

void drawSprinkler(BitmapContext& ctx, double pen) {
    outline(ctx, pen);
    QPainterPath head;
    head.addRoundedRect(QRectF(7, 1.5, 8, 8), 2, 2);
    ctx.stroke(head);
    for (const double x : {4.0, 11.0, 18.0}) {
        // Each drop is 6 high. Control points 1.8 to the side make it bulge by three quarters of
        // that, 1.35 each way.
        QPainterPath drop;
        drop.moveTo(x, 20.5);
        drop.cubicTo(x + 1.8, 18, x + 1.8, 15, x, 14.5);
        drop.cubicTo(x - 1.8, 15, x - 1.8, 18, x, 20.5);
        ctx.fill(drop);
    }
}

void drawTrash(BitmapContext& ctx, double pen) {
    outline(ctx, pen);
    QPainterPath lid;
    lid.moveTo(2, 17.5);
    lid.lineTo(20, 17.5);
    // A new subpath for the grip, so that no line joins it to the end of the rim.
    lid.moveTo(8, 17.5);
    lid.lineTo(8.5, 20.5);
    lid.lineTo(13.5, 20.5);
    lid.lineTo(14, 17.5);
    ctx.stroke(lid);
    QPainterPath can;
    // Tapers from 14 wide at the lid to 11 at the bottom. The top stays open, since the lid line
    // at 17.5 already closes it.
    can.moveTo(4, 17.5);
    can.lineTo(5.5, 1.5);
    can.lineTo(16.5, 1.5);
    can.lineTo(18, 17.5);
    ctx.stroke(can);
}

void drawGift(BitmapContext& ctx, double pen) {
    outline(ctx, pen);
    QPainterPath box;
    box.addRect(QRectF(3, 1.5, 16, 11));
    box.addRect(QRectF(1.5, 12.5, 19, 4.5));
    ctx.stroke(box);
    QPainterPath ribbon;
    ribbon.moveTo(11, 1.5);
    ribbon.lineTo(11, 17);
    ribbon.cubicTo(8, 21.5, 4, 20.5, 6, 17);
    // Back to the knot for the right loop, which mirrors the left one about x = 11.
    ribbon.moveTo(11, 17);
    ribbon.cubicTo(14, 21.5, 18, 20.5, 16, 17);
    ctx.stroke(ribbon);
}

void drawShare(BitmapContext& ctx, double pen) {
    outline(ctx, pen);
    QPainterPath tray;
    // The rim stays open from x = 7 to 15, so the arrow's shaft at x = 11 rises out of the tray
    // without crossing a line.
    tray.moveTo(7, 13);
    tray.lineTo(3.5, 13);
    tray.lineTo(3.5, 1.5);
    tray.lineTo(18.5, 1.5);
    tray.lineTo(18.5, 13);
    tray.lineTo(15, 13);
    ctx.stroke(tray);
    QPainterPath arrow;
    arrow.moveTo(11, 7);
    arrow.lineTo(11, 21);
    arrow.moveTo(7, 17);
    arrow.lineTo(11, 21);
    arrow.lineTo(15, 17);
    ctx.stroke(arrow);
}

void drawRegrow(BitmapContext& ctx, double pen) {
    outline(ctx, pen);
    QPainterPath ring;
    ring.arcMoveTo(QRectF(1.5, 1.5, 19, 19), 60);
    // Sweeps 300 degrees, which leaves a sixth of the ring open.
    ring.arcTo(QRectF(1.5, 1.5, 19, 19), 60, 300);
    ctx.stroke(ring);
    QPainterPath leaf;
    leaf.moveTo(7, 6.5);
    leaf.cubicTo(7, 12, 10, 15, 15.5, 15.5);
    leaf.cubicTo(15.5, 10, 12.5, 6.5, 7, 6.5);
    leaf.closeSubpath();
    ctx.fill(leaf);
}

void drawHalfFilledSquare(BitmapContext& ctx, double pen) {
    outline(ctx, pen);
    QPainterPath square;
    square.addRoundedRect(QRectF(2, 2, 18, 18), 3, 3);
    ctx.stroke(square);
    QPainterPath half;
    // With y up, the rectangle from y = 2 to 11 is the lower half. It uses the square's corner
    // radius, so the fill follows its bottom corners.
    half.addRoundedRect(QRectF(2, 2, 18, 9), 3, 3);
    ctx.fill(half);
}

void drawHourglass(BitmapContext& ctx, double pen) {
    // Two glass bulbs meeting at the waist between a top and a bottom plate, sand in the lower bulb.
    outline(ctx, pen);
    QPainterPath plates;
    plates.moveTo(4, 20.5);
    plates.lineTo(18, 20.5);
    plates.moveTo(4, 1.5);
    plates.lineTo(18, 1.5);
    ctx.stroke(plates);
    QPainterPath glass;
    // One wall per subpath, left then right, mirrored about x = 11. They come closest at y = 11,
    // where x = 10 and x = 12 leave a waist 2 wide.
    glass.moveTo(6, 20.5);
    glass.cubicTo(6, 15, 10, 13, 10, 11);
    glass.cubicTo(10, 9, 6, 7, 6, 1.5);
    glass.moveTo(16, 20.5);
    glass.cubicTo(16, 15, 12, 13, 12, 11);
    glass.cubicTo(12, 9, 16, 7, 16, 1.5);
    ctx.stroke(glass);
    QPainterPath sand;
    sand.moveTo(7, 1.5);
    sand.cubicTo(7.5, 4.5, 9.5, 6, 11, 6.5);
    sand.cubicTo(12.5, 6, 14.5, 4.5, 15, 1.5);
    sand.closeSubpath();
    ctx.fill(sand);
}

}  // namespace

// Names must match exactly, and the empty result at the end is the only sign of an unknown one.
// The returned picture draws nothing until its function is called with a context.
std::optional<ToolPicture> symbol(const std::string& name, double pointSize, Weight weight) {
    const double k = pointSize / 22;
    const double pen = weight == Weight::semibold ? 2.1 : 1.6;
    // Wraps a drawing of design size w by h. Everything is captured by value, so the picture can
    // outlive this call. Scaling the context scales the pen as well: at 44 points k is 2, a drop
    // measures 32 by 44 and a semibold line is 4.2 wide.
    const auto scaled = [k](double w, double h, std::function<void(BitmapContext&)> draw) {
        return ToolPicture{w * k, h * k, [k, draw = std::move(draw)](BitmapContext& ctx) {
                               ctx.save();
                               ctx.scale(k, k);
                               draw(ctx);
                               ctx.restore();
                           }};
    };
    // Only filled, without an outline, so the weight makes no difference here.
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
    if (name == "power") return scaled(22, 22, [pen](BitmapContext& ctx) { drawPower(ctx, pen); });
    if (name == "arrow.uturn.backward")
        return scaled(22, 22, [pen](BitmapContext& ctx) { drawUndoArrow(ctx, pen); });
    if (name == "leaf") return scaled(22, 22, [pen](BitmapContext& ctx) { drawLeaf(ctx, pen); });
    if (name == "archivebox") return scaled(22, 22, [pen](BitmapContext& ctx) { drawArchiveBox(ctx, pen); });
    if (name == "heart") return scaled(22, 22, [pen](BitmapContext& ctx) { drawHeart(ctx, pen); });
    // Both names share one drawing; the flag, worked out now and stored in the closure, decides
    // which letter goes inside the circle.
    if (name == "g.circle" || name == "info.circle")
        return scaled(22, 22, [pen, info = name == "info.circle"](BitmapContext& ctx) {
            drawLetterInCircle(ctx, pen, info);
        });
    if (name == "sprinkler.and.droplets")
        return scaled(22, 22, [pen](BitmapContext& ctx) { drawSprinkler(ctx, pen); });
    if (name == "trash") return scaled(22, 22, [pen](BitmapContext& ctx) { drawTrash(ctx, pen); });
    if (name == "gift") return scaled(22, 22, [pen](BitmapContext& ctx) { drawGift(ctx, pen); });
    if (name == "square.and.arrow.up")
        return scaled(22, 22, [pen](BitmapContext& ctx) { drawShare(ctx, pen); });
    if (name == "leaf.arrow.triangle.circlepath")
        return scaled(22, 22, [pen](BitmapContext& ctx) { drawRegrow(ctx, pen); });
    if (name == "hourglass") return scaled(22, 22, [pen](BitmapContext& ctx) { drawHourglass(ctx, pen); });
    if (name == "square.bottomhalf.filled")
        return scaled(22, 22, [pen](BitmapContext& ctx) { drawHalfFilledSquare(ctx, pen); });
    return std::nullopt;
}

}  // namespace verdany::ToolSymbols
