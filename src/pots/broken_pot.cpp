/*
 * Breaks a pot along random cracks and uses the same geometry for its picture and for the water
 * that leaks from it. brokenShapeD makes the cracks, piecesOf turns them into three polygons, and
 * drawPiece draws the whole pot through each polygon under that piece's transform. drawBrokenPot
 * and brokenLeakRoutes seed the stream alike and call brokenShapeD before any other draw; that is
 * what keeps water and cracks together, so the number and order of draws are part of the shape.
 * Heights grow upward, and the pot hangs from base.y at its rim down to base.y - height.
 */
#include "pots/broken_pot.h"

#include <algorithm>
#include <cmath>

#include "platform/bitmap_context.h"
#include "pots/pot_drawing.h"
#include "pots/root_ball.h"

namespace verdany {
namespace {

// A turn by `angle` (counter-clockwise, y up) about `centre`.
QTransform rotationAbout(QPointF centre, double angle) {
    // QTransform multiplies row vectors, so s comes before -s; swapped, the turn would be
    // clockwise. The offsets keep `centre` in place: a quarter turn about (1, 0) takes (2, 0) to
    // (1, 1).
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return QTransform(c, s, -s, c, centre.x() - (c * centre.x() - s * centre.y()),
                      centre.y() - (s * centre.x() + c * centre.y()));
}

QPainterPath closedPath(const Polyline& pts) {
    QPainterPath path;
    path.addPolygon(QPolygonF(pts.begin(), pts.end()));
    path.closeSubpath();
    return path;
}

// The three pieces of a broken pot as polygons, in drawing order.
struct Pieces {
    Polyline standing;
    Polyline lower;
    Polyline upper;
};

// The polygons reach far beyond the pot, a full width to each side, because drawPiece clips them
// to the outline. Neighbours share the very same crack points, so the pieces fit without gaps or
// overlap before they are moved.
Pieces piecesOf(const BrokenShapeD& shape, const PotKind& kind, Point base) {
    const double x = base.x;
    const double y = base.y;
    const double w = kind.width;
    const double h = kind.height;
    const double sd = shape.side;
    const auto m = static_cast<size_t>(shape.m);
    Pieces pieces;
    pieces.standing.push_back({x - sd * w, y + 6});
    pieces.standing.insert(pieces.standing.end(), shape.line.begin(), shape.line.end());
    pieces.standing.push_back({x - sd * w, y - h - 4});

    pieces.upper.push_back({x + sd * w, y + 6});
    // Down the main crack to the branch point, then out along the cross crack, whose first point
    // repeats line[m] and is left out.
    pieces.upper.insert(pieces.upper.end(), shape.line.begin(), shape.line.begin() + m + 1);
    pieces.upper.insert(pieces.upper.end(), shape.cross.begin() + 1, shape.cross.end());

    pieces.lower.insert(pieces.lower.end(), shape.line.begin() + m, shape.line.end());
    pieces.lower.push_back({x + sd * w, y - h - 4});
    // Back inward along the cross crack; rend() - 1 stops before its first point, which already
    // opens this polygon as line[m].
    pieces.lower.insert(pieces.lower.end(), shape.cross.rbegin(), shape.cross.rend() - 1);
    return pieces;
}

// One piece of the pot: the pot drawn inside the piece, then the piece's edges inside the outline,
// where only the fresh break shows.
void drawPiece(BitmapContext& ctx, const PotKind& kind, Point base, int64_t seed, const Polyline& piece,
               const QTransform& placed) {
    const QPainterPath outline = kind.path(base);
    const QPainterPath polygon = closedPath(piece);
    ctx.save();
    // Must come before the clips, so that outline and polygon move together with the drawing.
    ctx.concat(placed);
    ctx.save();
    ctx.clip(outline);
    ctx.clip(polygon);
    drawPot(ctx, kind, base, {.seed = seed, .details = true});
    ctx.restore();
    // A fresh state without the polygon clip, which would cut away the outer half of the stroke
    // along the break.
    ctx.save();
    ctx.clip(outline);
    ctx.setStrokeColor(kind.brokenEdge());
    ctx.setLineWidth(1.1);
    ctx.setLineJoin(LineJoin::round);
    ctx.stroke(polygon);
    ctx.restore();
    ctx.restore();
}

}  // namespace

Polyline jagged(QPointF a, QPointF b, int steps, double amount, WearRNG& rng) {
    const QPointF d = b - a;
    // The lower bound avoids a division by zero when `a` and `b` coincide.
    const double len = std::max(std::hypot(d.x(), d.y()), 1e-6);
    const QPointF normal(-d.y() / len, d.x() / len);
    const int n = std::max(steps, 1);
    Polyline pts{a};
    // The ends take no draw: 9 steps use 8 draws and give 10 points.
    for (int i = 1; i < n; ++i)
        pts.push_back(a + d * (static_cast<double>(i) / n) + normal * rng.r(-amount, amount));
    pts.push_back(b);
    return pts;
}

BrokenShapeD brokenShapeD(const PotKind& kind, Point base, int64_t seed, WearRNG& rng) {
    const double x = base.x;
    const double y = base.y;
    const double w = kind.width;
    const double h = kind.height;
    BrokenShapeD shape;
    shape.x0 = x + w * rng.r(-0.12, 0.12);
    shape.x1 = x + w * rng.r(-0.12, 0.12);
    shape.line = jagged({shape.x0, y + 6}, {shape.x1, y - h - 4}, 9, 2.2, rng);
    shape.a = rng.r(0.1, 0.14);
    // Truncation leaves 3, 4 or 5, so the main crack runs on both above and below the branch
    // point.
    shape.m = static_cast<int>(rng.r(3.5, 5.5));
    const QPointF branch = shape.line[static_cast<size_t>(shape.m)];
    // The cross crack falls outward by 8 to 22 percent of the height: 4 to 11 for a height of 50.
    const double f = branch.y() - h * rng.r(0.08, 0.22);
    // Taken from the seed without a draw; negative odd seeds give -1 too.
    shape.side = seed % 2 == 0 ? 1 : -1;
    shape.cross = jagged(branch, {x + shape.side * (w / 2 + 6), f}, 8, 1.8, rng);
    // Carries the crack out to the full width, where the outer corners of piecesOf lie.
    shape.cross.push_back({x + shape.side * w, f});
    return shape;
}

QTransform lying(const Polyline& pts, const Lying& where, const PotKind& kind, Point base) {
    if (pts.empty()) return {};
    Polyline held;
    held.reserve(pts.size());
    QPointF mean(0, 0);
    for (const QPointF p : pts) {
        // The polygon's far corners are pulled in to the silhouette first. Left outside, they
        // would distort the mean and the extent, and the visible shard would not rest on the
        // ground.
        const double y = std::clamp(p.y(), base.y - kind.height, base.y + 2);
        const double half = kind.half(y, base);
        held.push_back({std::clamp(p.x(), base.x - half, base.x + half), y});
        mean += held.back();
    }
    mean /= static_cast<double>(held.size());
    const QTransform turn = rotationAbout(mean, where.angle);
    double minX = INFINITY;
    double maxX = -INFINITY;
    double minY = INFINITY;
    for (const QPointF q : held) {
        const QPointF r = turn.map(q);
        minX = std::min(minX, r.x());
        maxX = std::max(maxX, r.x());
        minY = std::min(minY, r.y());
    }
    // The left factor applies first: turn, then move. With x from 10 to 30 after the turn and
    // where.x at 50, the piece moves 30 to the right.
    return turn * QTransform::fromTranslate(where.x - (minX + maxX) / 2, where.ground - minY);
}

void drawBrokenPot(BitmapContext& ctx, const PotKind& kind, Point base, const BrokenDrawing& how) {
    const double x = base.x;
    const double ground = base.y - kind.height;
    const double w = kind.width;
    const double inset = kind.bottomInset();
    WearRNG rng(wearSeed(how.seed, 977, w));
    const BrokenShapeD shape = brokenShapeD(kind, base, how.seed, rng);
    const double sd = shape.side;
    const Pieces pieces = piecesOf(shape, kind, base);

    // Painted first, so that the pieces cover the soil where they overlap it.
    if (how.rootBall) {
        drawRootBall(ctx, kind, base, how.seed);
        drawSpill(ctx,
                  {.at = {(shape.x0 + shape.x1) / 2 + 0.12 * sd * w, ground}, .width = w / 2, .height = 6},
                  rng);
    }
    // The standing part leans away from the break on its outer corner, the lower shard tips outward on
    // the corner at the break, and the upper shard lies turned over on the ground beside them.
    const QTransform standing = rotationAbout({x - sd * (w / 2 - inset), ground}, 0.6 * shape.a * sd) *
                                QTransform::fromTranslate(-1.5 * sd, 0);
    // The pivot is a bottom corner on the ground, so the tilt does not lift it; the small sideways
    // step after the turn widens the gap.
    const QTransform lower = rotationAbout({x + sd * (w / 2 - inset), ground}, -shape.a * sd) *
                             QTransform::fromTranslate(2 * sd, 0);
    // About 120 to 149 degrees, toward the open side.
    const double turn = -sd * rng.r(2.1, 2.6);
    const QTransform upper =
        lying(pieces.upper, {.angle = turn, .x = x + 0.7 * sd * w, .ground = ground}, kind, base);

    drawPiece(ctx, kind, base, how.seed, pieces.standing, standing);
    drawPiece(ctx, kind, base, how.seed, pieces.lower, lower);
    drawPiece(ctx, kind, base, how.seed, pieces.upper, upper);
}

LeakRoutes brokenLeakRoutes(const PotKind& kind, Point base, int64_t seed, double from) {
    const double x = base.x;
    const double y = base.y;
    const double w = kind.width;
    const double h = kind.height;
    const double inset = kind.bottomInset();
    WearRNG rng(wearSeed(seed, 977, w));
    const BrokenShapeD shape = brokenShapeD(kind, base, seed, rng);
    const double sd = shape.side;

    // Begins at the second crack point, since the first lies 6 above the rim.
    LeakRoute crack{.pts = {{from, y - 1}, {shape.line[1].x(), y - 1}}};
    for (size_t i = 1; i < shape.line.size(); ++i) {
        const QPointF p = shape.line[i];
        // Keeps the points inside the wall's height. For height 40 and y 0 the crack falls about
        // 5.6 per step from 6 to -44, which leaves indices 2 to 8.
        if (p.y() > y - h && p.y() < y - 1) crack.pts.push_back({p.x() + 0.6, p.y()});
    }
    crack.pts.push_back({shape.x1 + 2 * sd, y - h + 0.5});
    crack.pts.push_back({shape.x1 + 6 * sd, y - h + 0.5});

    const QPointF mid = shape.cross[shape.cross.size() / 2];
    const double u = mid.x();
    const double v = mid.y();
    // Just outside the wall at the height of the cross crack's middle point, so the water runs
    // down over the surface.
    const double C = x + sd * (kind.half(v, base) + 1);
    LeakRoute over{.pts = {{(from + u) / 2, y - 1},
                           {u, v + 1},
                           {(u + C) / 2, v - 1},
                           {C, v - 3},
                           {x + sd * (w / 2 - inset + 2), y - h + 0.5}}};

    // The hole is on the standing side, 40 to 70 percent of the way to the bottom corner and 15 to
    // 30 percent of the height up. These draws follow the shape's and so cannot change it.
    const double X3 = x - sd * (w / 2 - inset) * rng.r(0.4, 0.7);
    const double Y3 = (y - h) + h * rng.r(0.15, 0.3);
    // hiddenTo is the length of the first segment, from the pouring point to the hole: offsets of
    // 9 and 12 hide the first 15.
    LeakRoute drip{.pts = {{from, y - 1}, {X3, Y3}, {X3 - 1.5 * sd, Y3 - 3}, {X3 - 2 * sd, y - h + 0.5}},
                   .hiddenTo = std::hypot(X3 - from, Y3 - (y - 1))};
    return {crack, over, drip};
}

}  // namespace verdany
