/*
 * Builds the layers of a turning pot that stay the same at every yaw. The measures and the grid
 * come first, since each later stage sizes or places its work by them. Then follow the root ball
 * if it can be seen, the flat front, the skin's surface, and last either the wear of a whole pot
 * or the break of a broken one. The stages hand a single Build along and write into its layers;
 * marks on the wall are laid out flat, with arc length across and height up, and painted onto
 * skins. Later stages paint over earlier ones, so their order shows in the picture.
 */
#include "pots/round_pot_layers.h"

#include <algorithm>
#include <cmath>

#include "pots/pot_colors.h"
#include "pots/pot_drawing.h"
#include "pots/pot_style.h"
#include "pots/pot_wear_drawing.h"
#include "pots/root_ball.h"
#include "pots/round_roots.h"
#include "pots/round_wear.h"
#include "pots/wear_rng.h"

namespace verdany {
namespace {

// Channels run from 0 to 1, alpha last.
QColor rgba(double r, double g, double b, double a) {
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                            static_cast<float>(a));
}

const QColor& opaqueWhite() {
    static const QColor white = rgba(1, 1, 1, 1);
    return white;
}

// Paints into a skin three times, moved by -C, 0 and +C, so that marks crossing the seam at s = +-C/2
// show on the other side too.
template <class Paint>
void threeCopies(PotSkin& skin, Paint paint) {
    // The callback runs three times, so it must paint the same each time: random values are drawn
    // beforehand, never inside it.
    BitmapContext& ctx = skin.pix().ctx();
    for (const double offset : {-skin.C(), 0.0, skin.C()}) {
        ctx.save();
        skin.grid().apply(ctx);
        // Shifting after the grid's transform keeps the offset in the units of C, and the save and
        // restore keep the shifts from adding up.
        ctx.translate(offset, 0);
        paint(ctx);
        ctx.restore();
    }
}

// A round dot in every copy that it overlaps the skin in.
void dotThreeCopies(PotSkin& skin, QPointF centre, double radius, const QColor& color) {
    BitmapContext& ctx = skin.pix().ctx();
    const double half = skin.C() / 2;
    for (const double offset : {-skin.C(), 0.0, skin.C()}) {
        const double x = centre.x() + offset;
        // Most dots need one copy. With C = 250 a dot at x = 124.8 of radius 0.5 is painted at
        // 124.8 and again at -125.2, whose right edge of -124.7 is inside, while the copy at 374.8
        // is skipped.
        if (x + radius < -half || x - radius > half) continue;
        ctx.save();
        skin.grid().apply(ctx);
        ctx.setFillColor(color);
        ctx.fillEllipse(QRectF(x - radius, centre.y() - radius, 2 * radius, 2 * radius));
        ctx.restore();
    }
}

// Closing the subpath makes a stroke run along the last side too, from the final point back to the
// first.
QPainterPath closed(const Polyline& pts) {
    QPainterPath path;
    path.addPolygon(QPolygonF(pts.begin(), pts.end()));
    path.closeSubpath();
    return path;
}

// Everything the stages share: the inputs, the pot's measures and the layers made so far.
struct Build {
    // Held by reference, so both must outlive the Build; it lives only within one call of
    // roundPotLayers.
    const PotKind& kind;
    const PotPicture& picture;
    double scale = 0;
    double W = 0;
    double H = 0;
    RoundPotLayers layers;

    // The pot's radius at height y, with its base at the origin. Heights grow upwards: the foot is
    // at -H and the rim near 0.
    double r(double y) const { return kind.half(y, {0, 0}); }
    // Needs the grid to be set. The result can be null, so callers test it before drawing.
    std::unique_ptr<PotPixels> rasterLayer() const { return PotPixels::make(layers.grid.w, layers.grid.h); }
};

// The root ball's soil, shaded round, and its skin of crumbs and pale roots.
void makeRootBall(Build& b) {
    RoundPotLayers& L = b.layers;
    L.ballFront = b.rasterLayer();
    // A missing soil raster skips only the soil; the skin below is still tried.
    if (L.ballFront) {
        BitmapContext& ctx = L.ballFront->ctx();
        const QPainterPath ball = rootBallPath(b.kind, {0, 0});
        const QRectF box = ball.boundingRect();
        ctx.save();
        L.grid.apply(ctx);
        ctx.clip(ball);
        // Dark at both sides and brightest from 0.3 to 0.55 of the width, so the light seems to
        // fall from slightly left of the middle.
        ctx.drawLinearGradient(
            {{0, soilDarkColor()}, {0.3, soilColor()}, {0.55, soilColor()}, {1, soilDarkColor()}},
            {box.left(), 0}, {box.right(), 0});
        ctx.restore();
    }
    L.ballSkin = PotSkin::make(b.kind, b.scale);
    if (!L.ballSkin) return;
    PotSkin& skin = *L.ballSkin;
    const double C = L.C;
    // This generator belongs to the root ball alone, so changing the number of draws here leaves
    // the grain, the wear and the break as they were.
    WearRNG rng(wearSeed(b.picture.seed, 131, b.W));
    const QColor light = rgba(0.5, 0.36, 0.24, 0.35);
    const QColor dark = rgba(0.08, 0.05, 0.03, 0.35);
    // One crumb for every 5 square units of wall: W = 80 and H = 80 give 80 * 251.3 / 5, or 4021.
    const int crumbs = static_cast<int>(b.H * C / 5);
    for (int i = 0; i < crumbs; ++i) {
        // Position and size are drawn in statements of their own, because C++ does not fix the
        // order in which function arguments are evaluated and equal seeds must give equal crumbs.
        const double x = rng.r(-C / 2, C / 2);
        const double y = rng.r(-b.H, 0);
        const double radius = rng.r(0.3, 0.9);
        dotThreeCopies(skin, {x, y}, radius, rng.next() < 0.5 ? light : dark);
    }

    struct BallRoot {
        Polyline pts;
        double thick = 0;
    };
    std::vector<BallRoot> roots;
    const int count = 2 * (static_cast<int>(b.W * b.H / 110) + 4);
    for (int i = 0; i < count; ++i) {
        // An exponent below 1 pushes the starts downwards: a draw of 0.5 becomes a depth of 0.68.
        // Depth 0 starts at y = -2 and depth 1 at 1 - H, just above the foot.
        const double depth = std::pow(rng.r(0, 1), 0.55);
        const double x0 = rng.r(-C / 2, C / 2);
        double a = rng.next() < 0.5 ? 0 : M_PI;
        double turn = rng.r(-0.35, 0.35);
        // Roots mostly set out sideways, left or right; about 15 in 100 head down instead, within
        // 0.5 radians of vertical.
        if (rng.next() < 0.15) {
            a = rng.r(0, 1) - 0.5;
            turn = -M_PI / 2;
        }
        const double len = b.W * rng.r(0.25, 0.8);
        const double thick = std::clamp(b.W / 80, 0.8, 1.3) * rng.r(0.5, 1.1);
        a += turn;
        BallRoot root{.pts = {{x0, -2 - (b.H - 3) * depth}}, .thick = thick};
        for (int step = 0; step < 16; ++step) {
            a += rng.r(-0.35, 0.35);
            // Steep means more than 30 degrees from horizontal. The second draw is made only for
            // steep steps, so the number of draws depends on the path.
            if (std::fabs(std::sin(a)) > 0.5 && rng.next() < 0.5) {
                // Towards the nearer horizontal.
                const double sinSign = std::sin(a) < 0 ? -1 : 1;
                const double cosSign = std::cos(a) < 0 ? -1 : 1;
                // Both signs are needed to turn the right way: a = -1.2, down to the right,
                // becomes -1.05, while a = -2, down to the left, becomes -2.15.
                a += -0.15 * sinSign * cosSign;
            }
            const QPointF last = root.pts.back();
            // Only the height is held to the ball. Sideways a root may pass the seam by at most
            // its length of 0.8 W, well under one circumference, so the three copies still cover
            // it.
            root.pts.push_back({last.x() + len * std::cos(a) / 16,
                                std::clamp(last.y() + len * std::sin(a) / 16, -b.H, 0.0)});
        }
        roots.push_back(std::move(root));
    }
    // Each piece is stroked by itself because the width shrinks along the root, from 96 % of
    // `thick` on the first piece to 34 % on the last; the round caps hide the joints.
    auto strokeAll = [&](const QColor& color, double extra) {
        threeCopies(skin, [&](BitmapContext& ctx) {
            ctx.setStrokeColor(color);
            ctx.setLineCap(LineCap::round);
            for (const BallRoot& root : roots) {
                for (size_t k = 1; k < root.pts.size(); ++k) {
                    QPainterPath segment;
                    segment.moveTo(root.pts[k - 1]);
                    segment.lineTo(root.pts[k]);
                    ctx.setLineWidth(root.thick * (1 - 0.7 * static_cast<double>(k) / 17) + extra);
                    ctx.stroke(segment);
                }
            }
        });
    };
    // All dark edges, 0.4 wider on each side, go down before any fill. Stroking root by root would
    // draw dark lines across the roots already there.
    strokeAll(rgba(0, 0, 0, 0.4), 0.8);
    strokeAll(rootFillColor(), 0);
}

// The flat pot without grain or ribs: its shading and rim, fixed towards the viewer.
void makeFront(Build& b) {
    b.layers.front = b.rasterLayer();
    if (!b.layers.front) return;
    BitmapContext& ctx = b.layers.front->ctx();
    ctx.save();
    b.layers.grid.apply(ctx);
    // Details are off because the grain, ribs and cracks belong on the skin, which turns while
    // this shading stays.
    drawPot(ctx, b.kind, {0, 0}, {.style = PotStyle::chosen(), .seed = b.picture.seed, .details = false});
    ctx.restore();
}

// The plastic ribs of the foot at the flat drawing's pitch, or the terracotta grain.
void paintSurface(Build& b) {
    if (!b.layers.skin) return;
    PotSkin& skin = *b.layers.skin;
    const double C = b.layers.C;
    if (b.kind.rimless()) {
        const int nf = std::max(5, static_cast<int>(b.W / 9));
        // The flat pitch is rounded to a whole number of ribs so that they meet evenly at the
        // seam. For W = 80, nf is 8 and the flat pitch 9; 251.3 / 9 rounds to 28 ribs, 8.98 apart.
        const int count = std::max(1, static_cast<int>(std::round(C / ((b.W - 8) / nf))));
        const double pitch = C / count;
        threeCopies(skin, [&](BitmapContext& ctx) {
            for (int k = 0; k < count; ++k) {
                // The half step keeps ribs off the seam. Each is a dark line with a faint light
                // one to its left, over the lowest 22 % of the wall.
                const double x = -C / 2 + pitch * (k + 0.5);
                ctx.setFillColor(rgba(0, 0, 0, 0.22));
                ctx.fillRect(QRectF(x + 0.5, -b.H, 0.9, 0.22 * b.H));
                ctx.setFillColor(rgba(1, 1, 1, 0.06));
                ctx.fillRect(QRectF(x - 0.3, -b.H, 0.7, 0.22 * b.H));
            }
        });
        return;
    }
    const PotStyle& style = PotStyle::chosen();
    const double g = style.grain;
    const double z = style.grainSize;
    const int n = grainDots(b.kind);
    WearRNG rng(wearSeed(b.picture.seed, 31, b.W));
    // The grain strength sets the opacity here and also the number of dots, though grainDots stops
    // counting it above 2.
    const QColor light = rgba(1, 0.88, 0.75, 0.13 * g);
    const QColor dark = rgba(0.28, 0.11, 0.05, 0.13 * g);
    for (int i = 0; i < n; ++i) {
        const double x = rng.r(-C / 2, C / 2);
        const double y = rng.r(-b.H, 2);
        const double radius = z * rng.r(0.25, 0.7);
        dotThreeCopies(skin, {x, y}, radius, rng.next() < 0.5 ? light : dark);
    }
}

void paintCracks(Build& b, const QPainterPath& cracks, const QPainterPath& cores, const QPainterPath& lips,
                 QPointF lipOffset) {
    if (!b.layers.skin) return;
    // Crack paths are not wrapped at the seam and may run past it, hence the copies.
    threeCopies(*b.layers.skin,
                [&](BitmapContext& ctx) { fillCracks(ctx, b.kind, cracks, cores, lips, lipOffset); });
}

void cutHoles(Build& b, const QPainterPath& holes) {
    if (!b.layers.holes) return;
    threeCopies(*b.layers.holes, [&](BitmapContext& ctx) {
        ctx.setFillColor(opaqueWhite());
        ctx.fill(holes);
    });
}

// A sound or worn pot: its cracks on the skin, its chips as holes and the roots that broke out.
void wearIntact(Build& b, const RoundWear& wear) {
    // At stage 0 the wear is empty, so there is nothing to paint and no roots to grow.
    if (b.picture.stage <= 0) return;
    paintCracks(b, wear.cracks, wear.cores, wear.lips, wear.lipOffset);
    cutHoles(b, wear.notches);
    b.layers.roots = roundRoots(b.kind, wear, b.picture.seed, b.layers.Rs, false);
}

// The break lines and the outline of the part that came off, stroked as fresh edges on the skin and
// cut out as holes.
void breakWall(Build& b, const BrokenRound& br) {
    const BrokenShapeD& d = br.d;
    // The gap of a break widens with height: with d.a = 0.4 it is 0.8 at br.yBot and 0.25 * 0.4 *
    // 20 + 0.8 = 2.8 at 20 above it. Below br.yBot it stays at 0.8.
    auto band = [&](double y) { return 0.25 * d.a * std::max(y - br.yBot, 0.0) + 0.8; };
    // Makes a ribbon of an open line: down its left side in order, then back along the right side
    // in reverse, so that the polygon does not cross itself.
    auto lines = [&](const Polyline& pts) {
        Polyline out;
        for (const QPointF p : pts) out.push_back({p.x() - band(p.y()) / 2, p.y()});
        for (auto it = pts.rbegin(); it != pts.rend(); ++it)
            out.push_back({it->x() + band(it->y()) / 2, it->y()});
        return out;
    };
    // Turns x in the flat front view into arc length, undoing x = rho * sin(angle). With both
    // radii 40, x = 20 gives asin(0.5) * 40 = 20.9. The clamp keeps asin in its domain for points
    // at or beyond the silhouette, and a tiny radius is not divided by.
    auto sOf = [&](QPointF p) {
        const double rho = b.r(std::min(p.y(), 2.0));
        const double q = rho <= 1 ? p.x() : p.x() / rho;
        return br.Rs * std::asin(std::clamp(q, -1.0, 1.0));
    };
    Polyline outline;
    Polyline mapped;
    // Index d.m is included. At least one point must come out of this loop, since the outline
    // starts from the first one.
    for (size_t i = 0; i <= static_cast<size_t>(d.m) && i < d.line.size(); ++i) {
        const QPointF p = d.line[i];
        mapped.push_back({sOf(p) + d.side * band(p.y()) / 2, p.y()});
    }
    // The outline starts and ends at height 12, above the rim, so its closing side runs clear of
    // the wall and the hole is open at the top.
    outline.push_back({mapped.front().x(), 12});
    outline.insert(outline.end(), mapped.begin(), mapped.end());
    outline.insert(outline.end(), br.edge.begin(), br.edge.end());
    if (!br.rise.empty()) outline.insert(outline.end(), br.rise.begin() + 1, br.rise.end());
    outline.push_back({br.rise.empty() ? outline.back().x() : br.rise.back().x(), 12});

    const QPainterPath polygons[] = {closed(lines(br.split)), closed(lines(br.back)), closed(outline)};
    if (b.layers.skin) {
        threeCopies(*b.layers.skin, [&](BitmapContext& ctx) {
            ctx.setStrokeColor(b.kind.brokenEdge());
            // The stroke is centred on the line: 1.1 of it lies outside the polygon that is marked
            // as a hole below and remains as the broken edge.
            ctx.setLineWidth(2.2);
            ctx.setLineJoin(LineJoin::round);
            for (const QPainterPath& polygon : polygons) ctx.stroke(polygon);
        });
    }
    if (b.layers.holes) {
        threeCopies(*b.layers.holes, [&](BitmapContext& ctx) {
            ctx.setFillColor(opaqueWhite());
            for (const QPainterPath& polygon : polygons) ctx.fill(polygon);
        });
    }
}

// The piece that came off, drawn lying on its side on the ground; its lying angle is drawn only when
// its layer could be made.
void layPiece(Build& b, const BrokenRound& br, WearRNG& rng) {
    const BrokenShapeD& d = br.d;
    // The first point lies outside the pot, so the outline takes in the whole wall on that side.
    // d.line must hold the points up to d.m, and d.cross at least one, as its first is skipped.
    Polyline outline{{b.W * d.side, 6}};
    outline.insert(outline.end(), d.line.begin(), d.line.begin() + d.m + 1);
    outline.insert(outline.end(), d.cross.begin() + 1, d.cross.end());
    const Rect rect{-0.9 * b.W, -6 - b.H, 1.8 * b.W, 1.2 * b.W};
    const PotGrid grid = PotGrid::over(rect, b.scale);
    std::unique_ptr<PotPixels> layer = PotPixels::make(grid.w, grid.h);
    if (!layer) return;
    // Between 120 and 149 degrees, tipped against `side`. crackFromBreak goes on drawing from this
    // same stream.
    const double angle = -d.side * rng.r(2.1, 2.6);
    const QPainterPath pot = b.kind.path({0, 0});
    BitmapContext& ctx = layer->ctx();
    ctx.save();
    grid.apply(ctx);
    ctx.concat(lying(outline, {.angle = angle, .x = 0, .ground = -b.H}, b.kind, {0, 0}));
    ctx.save();
    // Clipping to pot and outline leaves just the broken-off part of a complete drawing. Details
    // are on here, as no skin supplies grain or ribs to the piece.
    ctx.clip(pot);
    ctx.clip(closed(outline));
    drawPot(ctx, b.kind, {0, 0}, {.style = PotStyle::chosen(), .seed = b.picture.seed, .details = true});
    ctx.restore();
    ctx.save();
    // The edge is clipped to the pot alone; under the outline's clip as well, the outer half of
    // the stroke would be lost.
    ctx.clip(pot);
    ctx.setStrokeColor(b.kind.brokenEdge());
    ctx.setLineWidth(1.1);
    ctx.setLineJoin(LineJoin::round);
    ctx.stroke(closed(outline));
    ctx.restore();
    ctx.restore();
    QImage image = ctx.makeImage();
    b.layers.piece =
        RoundPotPiece{.image = std::move(image),
                      .rect = QRectF(rect.minX(), rect.minY(), grid.w / b.scale, grid.h / b.scale),
                      .angle = d.side * (M_PI / 2 - 0.35) + br.split.front().x() / br.Rs,
                      .dist = br.Rs + 0.2 * b.W};
}

// The crack running down from the break, with one branch, on the skin.
void crackFromBreak(Build& b, const BrokenRound& br, const RoundWear& wear, WearRNG& rng) {
    const double side = br.d.side;
    // The crack starts about a quarter turn from the break, on the side away from the piece, and
    // at the rim.
    const double s0 = br.split.front().x() - br.Rs * side * rng.r(M_PI / 2 - 0.25, M_PI / 2 + 0.25);
    double a0 = rng.r(-0.3, 0.3) - M_PI / 2;
    const double F = (b.H - 10) * rng.r(0.7, 0.85) + 12;
    Polyline crack{{s0, 2}};
    for (int step = 0; step < 7; ++step) {
        // Every step turns away from the main heading a0, not from the step before, so the crack
        // wanders without curling up.
        const double a = a0 + rng.r(-0.6, 0.6);
        const QPointF p = crack.back();
        crack.push_back({p.x() + F * std::cos(a) / 7, std::max(p.y() + F * std::sin(a) / 7, -b.H)});
    }
    Polyline branch{cut(crack, F * rng.r(0.35, 0.55)).back()};
    const double sign = rng.next() < 0.5 ? -1 : 1;
    // From here a0 is the heading of the branch, 0.5 to 0.9 radians off the main crack to either
    // side.
    a0 += sign * rng.r(0.5, 0.9);
    for (int step = 0; step < 3; ++step) {
        const double a = a0 + rng.r(-0.4, 0.4);
        const QPointF p = branch.back();
        branch.push_back({p.x() + 0.12 * F * std::cos(a), std::max(p.y() + 0.12 * F * std::sin(a), -b.H)});
    }
    // The same size factor as in roundWear: 1 for W = 80, and held between 0.75 and 1.4.
    const double k = std::clamp(b.W / 80, 0.75, 1.4);
    const double w0 = 2.85 * k;
    QPainterPath cracks;
    QPainterPath cores;
    addOutline(cracks, taper(crack, {.w0 = w0, .power = 0.8, .tip = 0.12}));
    addOutline(cracks, taper(branch, {.w0 = 0.5 * w0, .power = 0.8, .tip = 0.12}));
    addOutline(cores, taper(crack, {.w0 = 0.45 * w0, .power = 0.8, .tip = 0.05}));
    addOutline(cores, taper(branch, {.w0 = 0.22 * w0, .power = 0.8, .tip = 0.05}));
    // The crack outlines serve as lips too, moved by the offset that roundWear gives at full
    // progress: 0.45 * 1.5 = 0.675 and 0.35 * 1.5 = 0.525.
    paintCracks(b, cracks, cores, cracks, {0.675 * k, -0.525 * k});
    // With the ball inside, ground roots come out of the base cracks, so those must be visible;
    // the other cracks of the wear are left out.
    if (b.picture.ballInside) paintCracks(b, wear.baseCracks, wear.baseCores, wear.baseLips, wear.lipOffset);
}

// A broken pot: the break on the skin and in the holes, the piece on the ground, the crack from the
// break, the spill, and the ground roots leaning with their pieces when the ball stays inside.
void breakPot(Build& b, const RoundWear& wear) {
    RoundPotLayers& L = b.layers;
    const int64_t seed = wearSeed(b.picture.seed, 977, b.W);
    // The break, the piece and the crack share this stream, so changing the order of these calls
    // changes the picture.
    WearRNG rng(seed);
    L.brokenRound.emplace(b.kind, b.picture.seed, rng);
    const BrokenRound& br = *L.brokenRound;
    breakWall(b, br);
    layPiece(b, br, rng);
    crackFromBreak(b, br, wear, rng);
    L.spills = {{(br.d.x0 + br.d.x1) / 2 + 0.12 * b.W * br.d.side, br.Rs, 6}};
    // Added as unsigned, where going past the largest value wraps; in a signed integer that would
    // be undefined.
    L.spillSeed = static_cast<int64_t>(static_cast<uint64_t>(seed) + 1);
    if (!b.picture.ballInside) return;
    for (const Root3D& root : roundRoots(b.kind, wear, b.picture.seed, L.Rs, true))
        L.roots.push_back(br.leaned(root));
}

}  // namespace

int grainDots(const PotKind& kind) {
    if (kind.rimless()) return 0;
    const PotStyle& style = PotStyle::chosen();
    const double z = style.grainSize;
    // One dot per 7 square units at grain 1 and size 1: W = 80 and H = 80 give 2944. Dividing by
    // the size squared keeps the covered area about equal, as radii grow with the size; the size
    // must therefore be above 0.
    return static_cast<int>(M_PI * kind.width * (kind.height + 2) / 7 * std::min(style.grain, 2.0) / (z * z));
}

RoundPotLayers roundPotLayers(const PotKind& kind, const PotPicture& picture, double scale) {
    Build b{.kind = kind, .picture = picture, .scale = scale, .W = kind.width, .H = kind.height};
    RoundPotLayers& L = b.layers;
    const double f = 0.6 * b.W + 12;
    // The margin f on each side leaves room for what lies beside the pot: for W = 80 it is 60, and
    // the area runs from -104 to 104.
    L.grid = PotGrid::over({-4 - b.W / 2 - f, -6 - b.H, b.W + 8 + 2 * f, b.H + 28}, scale);
    L.C = M_PI * b.W;
    L.Rs = b.W / 2;
    L.out = b.rasterLayer();

    // The ball is built only where it shows: without a pot, or through the break.
    if (picture.bare || (picture.broken && picture.ballInside)) makeRootBall(b);
    if (picture.bare) {
        L.spills = {{-0.3 * b.W, 0.3 * b.W, 3.5}, {0.32 * b.W, 0.25 * b.W, 3}};
        L.spillSeed = wearSeed(picture.seed, 389, b.W);
        // A member of a local is not moved by a plain return, and the layers own pixels through
        // unique pointers, so the move has to be written out. A bare ball leaves front, skin and
        // holes null.
        return std::move(b.layers);
    }
    makeFront(b);
    L.skin = PotSkin::make(kind, scale);
    L.holes = PotSkin::make(kind, scale);
    // The surface goes on before any crack, or grain and ribs would cover the cracks.
    paintSurface(b);
    // A broken pot takes the wear of the full stage, whatever stage the picture names.
    const RoundWear wear = roundWear(kind, picture.broken ? 1 : picture.stage, picture.seed, L.C, L.Rs);
    L.shadowOffset = wear.shadowOffset;
    if (picture.broken) {
        breakPot(b, wear);
    } else {
        wearIntact(b, wear);
    }
    return std::move(b.layers);
}

}  // namespace verdany
