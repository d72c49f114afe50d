/*
 * Paints a ball of soil threaded with roots and mounds of spilled soil, and lays out the route of
 * water over a bare ball. The outline from rootBallPath is both the clip for the painting and the
 * source of the box the crumbs are scattered in. y grows upwards from the ground at base.y -
 * kind.height to the rim at base.y. The random values are taken from a WearRNG in a set order, so
 * a draw added, dropped or moved changes what follows it in that stream.
 */
#include "pots/root_ball.h"

#include <algorithm>
#include <cmath>

#include "platform/bitmap_context.h"
#include "pots/pot_colors.h"

namespace verdany {
namespace {

QColor dotColor(double r, double g, double b, double a) {
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                            static_cast<float>(a));
}

void fillDot(BitmapContext& ctx, QPointF centre, double radius) {
    ctx.fillEllipse(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
}

// One pale root wandering sideways through the soil: 17 points from a start that lies deep more often
// than high, and its thickness. Turns back towards the horizontal now and then when it runs steep.
struct BallRoot {
    Polyline pts;
    double thickness = 0;
};

BallRoot rootInBall(WearRNG& rng, double x, double y, double w, double h, double sc) {
    // The power below 1 pushes depth towards 1: a draw of 0.5 gives about 0.68. Depth 0 starts the
    // root at y - 2 and depth 1 at y - h + 1, just above the ground.
    const double depth = std::pow(rng.next(), 0.55);
    const double sx = rng.r(x - w / 2, x + w / 2);
    const double sy = (y - 2) - (h - 3) * depth;
    double heading = (rng.next() < 0.5 ? 0 : M_PI) + rng.r(-0.35, 0.35);
    // Fifteen roots in a hundred head down instead, within half a radian of the vertical.
    if (rng.next() < 0.15) heading = -M_PI / 2 + (rng.next() - 0.5);
    const double length = w * rng.r(0.25, 0.8);
    BallRoot root{.pts = {{sx, sy}}, .thickness = sc * rng.r(0.5, 1.1)};
    for (int step = 0; step < 16; ++step) {
        heading += rng.r(-0.35, 0.35);
        const double sine = std::sin(heading);
        const double cosine = std::cos(heading);
        // The draw on the right is taken only when the root is steeper than 30 degrees, so how
        // many values a root uses depends on its path.
        if (std::fabs(sine) > 0.5 && rng.next() < 0.5) {
            // Towards the nearer horizontal: up when exactly one of sine and cosine is negative.
            const bool oneNegative = (sine < 0) != (cosine < 0);
            heading += oneNegative ? 0.15 : -0.15;
        }
        root.pts.push_back(root.pts.back() + length / 16 * QPointF(std::cos(heading), std::sin(heading)));
    }
    return root;
}

// The root stroked segment by segment, each thinner towards the tip, under `color`.
void strokeRoot(BitmapContext& ctx, const Polyline& root, double extra, double thickness,
                const QColor& color) {
    ctx.setStrokeColor(color);
    for (size_t k = 1; k < root.size(); ++k) {
        // t runs from 1/17 to 16/17, so the root's own width falls from about 96 to 34 percent of
        // `thickness`. `extra` does not taper, which keeps the dark rim equally wide up to the
        // tip.
        const double t = static_cast<double>(k) / 17;
        QPainterPath segment;
        segment.moveTo(root[k - 1]);
        segment.lineTo(root[k]);
        ctx.setLineWidth(extra + thickness * (1 - 0.7 * t));
        ctx.stroke(segment);
    }
}

}  // namespace

QPainterPath rootBallPath(const PotKind& kind, Point base) {
    const double x = base.x;
    const double y = base.y;
    // Half widths at the ground and at the shoulders, 31 and 38 for a pot 80 wide. RoundPot::body
    // works out the same sloping side row by row, so the two must change together.
    const double bw = kind.width / 2 - 9;
    const double tw = kind.width / 2 - 2;
    QPainterPath path;
    path.moveTo(x - bw, y - kind.height + 0.5);
    path.lineTo(x + bw, y - kind.height + 0.5);
    path.lineTo(x + tw, y - 4);
    path.quadTo(x + tw, y - 1, x + tw - 3, y - 1);
    path.lineTo(x - tw + 3, y - 1);
    path.quadTo(x - tw, y - 1, x - tw, y - 4);
    path.closeSubpath();
    return path;
}

void drawRootBall(BitmapContext& ctx, const PotKind& kind, Point base, int64_t seed) {
    const double x = base.x;
    const double y = base.y;
    const double w = kind.width;
    const double h = kind.height;
    WearRNG rng(wearSeed(seed, 131, w));
    const QPainterPath outline = rootBallPath(kind, base);
    const QRectF box = outline.boundingRect();

    ctx.save();
    // Crumbs and roots are placed without regard to the sloping sides; the clip cuts off what runs
    // past them.
    ctx.clip(outline);
    ctx.drawLinearGradient(
        {{0, soilDarkColor()}, {0.3, soilColor()}, {0.55, soilColor()}, {1, soilDarkColor()}},
        {box.left(), 0}, {box.right(), 0});

    // One crumb for every 5 square points of the box: a pot 80 by 60 has a box of 76 by 58.5 and
    // gets 889.
    const int crumbs = static_cast<int>(box.width() * box.height() / 5);
    const QColor light = dotColor(0.5, 0.36, 0.24, 0.35);
    const QColor dark = dotColor(0.08, 0.05, 0.03, 0.35);
    for (int i = 0; i < crumbs; ++i) {
        const double cx = rng.r(box.left(), box.right());
        const double cy = rng.r(box.top(), box.bottom());
        const double radius = rng.r(0.3, 0.9);
        ctx.setFillColor(rng.next() < 0.5 ? light : dark);
        fillDot(ctx, {cx, cy}, radius);
    }

    // A pot 80 by 60 gets 43 + 4 = 47 roots.
    const int roots = static_cast<int>(w * h / 110) + 4;
    const double sc = std::clamp(w / 80, 0.8, 1.3);
    const QColor outlineColor = dotColor(0, 0, 0, 0.4);
    ctx.setLineCap(LineCap::round);
    for (int i = 0; i < roots; ++i) {
        const BallRoot root = rootInBall(rng, x, y, w, h, sc);
        // Rim and fill of one root come before the next root, so a root keeps its dark rim where
        // it crosses an earlier one.
        strokeRoot(ctx, root.pts, 0.8, root.thickness, outlineColor);
        strokeRoot(ctx, root.pts, 0, root.thickness, rootFillColor());
    }

    // Laid last, so that it shades soil, crumbs and roots alike. `ballSide` in RoundPot::body uses
    // the same stops and strengths.
    ctx.drawLinearGradient({{0, dotColor(0, 0, 0, 0.45)},
                            {0.25, dotColor(0, 0, 0, 0)},
                            {0.7, dotColor(0, 0, 0, 0)},
                            {1, dotColor(0, 0, 0, 0.55)}},
                           {box.left(), 0}, {box.right(), 0});
    ctx.restore();
}

void drawSpill(BitmapContext& ctx, const Spill& spill, WearRNG& rng) {
    const double sx = spill.at.x;
    const double sy = spill.at.y;
    const double sw = spill.width;
    const double sh = spill.height;
    QPainterPath mound;
    for (int i = 0; i <= 14; ++i) {
        // Rounding can leave the sine of pi just below 0, and a fractional power of a negative
        // number is not a number.
        const double bump = std::pow(std::max(0.0, std::sin(M_PI * i / 14)), 0.8);
        const QPointF point(sx - sw / 2 + sw * i / 14, sy + sh * bump * rng.r(0.75, 1.15));
        if (i == 0) {
            mound.moveTo(point);
        } else {
            mound.lineTo(point);
        }
    }
    mound.lineTo(sx + sw / 2, sy);
    mound.closeSubpath();
    ctx.setFillColor(soilColor());
    ctx.fill(mound);

    const int crumbs = static_cast<int>(sw / 6);
    // Crumbs reach 0.2 of the width beyond either end of the mound.
    for (int i = 0; i < crumbs; ++i) {
        const double cx = sx + rng.r(-0.7 * sw, 0.7 * sw);
        const double e = rng.r(0.6, 1.4);
        ctx.setFillColor(rng.next() < 0.5 ? soilColor() : soilDarkColor());
        fillDot(ctx, {cx, sy + 0.4 * e}, e);
    }
}

void drawBareRootBall(BitmapContext& ctx, const PotKind& kind, Point base, int64_t seed) {
    const double w = kind.width;
    const double ground = base.y - kind.height;
    // Both mounds share this stream, so the right one depends on how many values the left one
    // took; the ball has a stream of its own.
    WearRNG rng(wearSeed(seed, 389, w));
    drawSpill(ctx, {.at = {base.x - 0.3 * w, ground}, .width = 0.3 * w, .height = 3.5}, rng);
    drawSpill(ctx, {.at = {base.x + 0.32 * w, ground}, .width = 0.25 * w, .height = 3}, rng);
    drawRootBall(ctx, kind, base, seed);
}

LeakRoutes bareLeakRoutes(const PotKind& kind, Point base, double from) {
    const double x = base.x;
    const double y = base.y;
    const double half = kind.width / 2;
    // Water poured exactly on the axis runs down the right side.
    const double sd = from < x ? -1 : 1;
    // The side points lie 0.8 outside the ball's edge, so the water runs on its surface.
    return {{.pts = {{from, y - 1},
                     {x + sd * (half - 4), y - 1},
                     {x + sd * (half - 1.2), y - 5},
                     {x + sd * (half - 8.2), y - kind.height + 1},
                     {x + sd * (half - 4), y - kind.height + 0.5}},
             .hiddenTo = 0}};
}

}  // namespace verdany
