/*
 * Paints a sprout in units of the picture's height. The public functions pick the kit and set up
 * the context, then one of three painters runs: strap leaves, a needle sprig, or a leafy stem with
 * leaves behind and in front of it; blossoms come last if the kit has flowers. The stem's curve,
 * direction and width travel as callables, so the outline, the bark and the sprays follow the same
 * line. Variation comes from fixed tables and from hashes of a fixed seed, not from random state.
 */
#include "render/sprout_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "render/colors.h"
#include "render/hash01.h"
#include "render/looks.h"
#include "render/prunus_pictures.h"
#include "render/srgb_context.h"

namespace verdany {

namespace {

constexpr double pi = std::numbers::pi;

// Stem and leaves of one leaf shape; lengths in units of the picture's height.
struct SproutStyle {
    uint8_t leafCount = 0;  // leaves along the stem besides the tip leaf
    double leafSize = 0;    // length of a full-size leaf
    double leafSpread = 0;  // radians between a leaf and the stem
    double firstLeaf = 0;   // stem parameter of the lowest leaf
    double stemWidth = 0;   // at the stem's base
    double bend = 0;        // bow of the stem's middle control points
    uint8_t seed = 0;       // of the leaf variations
};

// One leaf placed on the stem: `t` is the stem parameter where it joins, `size` its length in
// picture heights, and `sprite` a number that is reduced to the kit's leaf count when painted.
struct LeafSpot {
    double t = 0;
    double side = 0;  // 1 in front of the stem, -1 behind, 0 the tip leaf
    double size = 0;
    double age = 0;  // share of the young colour
    int64_t sprite = 0;
};

using Curve = std::function<Point(double)>;
using Along = std::function<double(double)>;

// The values follow the field order of `SproutStyle`, so a reordered field silently changes the
// looks. Ficus shares the elliptic shape but has its own row, and `strap` falls through to the
// last row. Needles have no leaves here because the sprays of `drawFir` stand in for them.
SproutStyle style(const Species& species) {
    switch (species.look.shape) {
        case LeafShape::ovate:
            return {7, 0.43, 0.95, 0.14, 0.042, 0.05, 1};
        case LeafShape::needles:
            return {0, 0.43, 0.95, 0.14, 0.036, 0.05, 6};
        case LeafShape::elliptic:
            if (species.id == Species::ficus().id) return {6, 0.46, 0.85, 0.14, 0.042, 0.05, 5};
            return {9, 0.32, 1.0, 0.14, 0.05, 0.09, 2};
        case LeafShape::palmate:
            return {5, 0.42, 1.15, 0.12, 0.026, 0.1, 4};
        case LeafShape::serrate:
            return {6, 0.42, 0.95, 0.14, 0.042, 0.05, 3};
        case LeafShape::strap:
            break;
    }
    return {6, 0.5, 0.45, 0.14, 0.06, 0.05, 7};
}

// The stem: a cubic Bézier curve rising from the lower left to the upper right.
struct Stem {
    // A bend lowers the first control point and lifts the second, while both ends stay put. With
    // 0.05 they lie near (0.519, 0.23) and (0.830, 0.63).
    explicit Stem(double bend)
        : p1{0.469095652173913 + bend, 0.28 - bend}, p2{0.860008695652174 - 0.6 * bend, 0.6 + 0.6 * bend} {}

    // The four weights sum to 1, so t = 0 gives `p0` and t = 1 gives `p3`.
    Point at(double t) const {
        const double u = 1 - t;
        const double a = u * u * u;
        const double b = 3 * u * u * t;
        const double c = 3 * u * t * t;
        const double d = t * t * t;
        return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
    }
    // The tangent comes from two points 0.02 apart in t. At the ends the clamp leaves a one-sided
    // step of 0.01, which still has a direction.
    double dir(double t) const { return angleBetween(std::max(t - 0.01, 0.0), std::min(t + 0.01, 1.0)); }
    double angleBetween(double t0, double t1) const {
        const Point a = at(t0);
        const Point b = at(t1);
        return std::atan2(b.y - a.y, b.x - a.x);
    }

    Point p0{0, 0};
    Point p1;
    Point p2;
    // After the shift and the scale in `sproutImage` this end lands near (1.177, 0.868), inside a
    // picture 1.3 wide and 1 high.
    Point p3{1.2248608695652172, 0.9};
};

// Spreads the leaves from `firstLeaf` toward the tip, on alternate sides, and adds the tip leaf
// last. A leaf count of 0 gives no tip leaf either.
std::vector<LeafSpot> leafSpots(const SproutStyle& st) {
    std::vector<LeafSpot> spots;
    const int n = st.leafCount;
    if (n < 1) return spots;
    const int64_t a = 97 * int64_t{st.seed} + 11;
    for (int i = 0; i < n; ++i) {
        const double share = double(i) / n;
        LeafSpot s;
        // The power below 1 makes the gaps shrink toward the tip. For the fourth of six leaves
        // from 0.14, share 0.5 gives t of about 0.60.
        s.t = st.firstLeaf + (0.97 - st.firstLeaf) * std::pow(share, 0.85);
        s.side = i % 2 == 0 ? 1 : -1;
        // Leaves in the lowest 0.3 of the row are fully grown, those from 0.9 on fully young.
        // Share 0.5 gives age 1/3, which shortens the leaf to about 0.85 of its size; age 1
        // shortens it to 0.3.
        s.age = std::clamp((share - 0.3) / 0.6, 0.0, 1.0);
        s.size = (i == 0 ? 0.88 : 1.0) * (0.9 + 0.2 * hash01(a, 2 * i + 1)) * st.leafSize *
                 (1 - 0.7 * std::pow(s.age, 1.4));
        // Size takes the odd hash indices and the picture the even ones, so the two vary
        // independently. The tip leaf uses 2n + 1, which no other leaf has taken.
        s.sprite = int64_t(64 * hash01(a, 2 * i + 2));
        spots.push_back(s);
    }
    spots.push_back({1, 0, 0.2 * st.leafSize, 1, int64_t(64 * hash01(a, 2 * n + 1))});
    return spots;
}

// `picture` at about the size it lands on the device: the painter's own smooth scaling reads only the four
// nearest pixels, which leaves a picture shrunk several times over grainy.
QImage reducedFor(const BitmapContext& ctx, const QImage& picture) {
    const QTransform& m = ctx.transform();
    // The root of the determinant is the mean scale, and its absolute value copes with mirrored
    // frames. The sizes are right where one unit of the frame is one picture pixel.
    const double k = std::sqrt(std::fabs(m.determinant()));
    const int w = int(std::ceil(picture.width() * k));
    const int h = int(std::ceil(picture.height() * k));
    // The copy keeps twice the target size for the painter's last step. A picture 1000 pixels wide
    // at scale 0.1 shrinks to 200, while at 0.6 it is returned as it is.
    if (w <= 0 || h <= 0 || 2 * w >= picture.width() || 2 * h >= picture.height()) return picture;
    return picture.scaled(2 * w, 2 * h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Moves the frame so that the picture's base sits at the origin, its axis along x, `length` long.
void alongAxis(BitmapContext& ctx, const Sprite& s, double length) {
    // The calls act on the picture in reverse: its base moves to the origin first, then it is
    // scaled, then its axis is turned onto x. `length()` is at least 1, so the division holds even
    // when base and tip coincide.
    ctx.rotate(-s.rotation());
    const double k = length / s.length();
    ctx.scale(k, k);
    ctx.translate(-s.base.x, -s.base.y);
}

// The picture clipped to its mask, recoloured toward `tint` and darkened by black at `darken` times how far
// the tint's lightness falls short of 0.4.
void tintedPicture(BitmapContext& ctx, const Sprite& s, const RGB& tint, double alpha, double darken) {
    const QRectF r(0, 0, s.img.width(), s.img.height());
    // The clip must come first, since it also confines the two fills below to the leaf's shape. It
    // stays set until the caller restores the context.
    ctx.clipToMask(r, reducedFor(ctx, s.mask));
    ctx.drawImage(r, reducedFor(ctx, s.img));
    // This mode takes hue and saturation from the fill and keeps the picture's lightness, so veins
    // and shading survive the tint.
    ctx.setBlendMode(BlendMode::color);
    ctx.setFillColor(cgColor(tint, alpha));
    ctx.fillRect(r);
    ctx.setBlendMode(BlendMode::normal);
    // A tint of luminance 0.3 gives l = 0.75, thus black at 0.25 times `darken`; from 0.4 upward
    // nothing is darkened.
    const double l = luminance(tint) / 0.4;
    if (l <= 1 && 1 - l > 0) {
        ctx.setFillColor(cgColor({0, 0, 0}, darken * (1 - l)));
        ctx.fillRect(r);
    }
}

// Places one leaf: the frame moves to the stem, turns to the leaf's direction and is mirrored if
// needed before the picture is laid along its x axis. The kit must hold at least one leaf picture,
// or the modulo divides by zero.
void paintSpot(BitmapContext& ctx, const PhotoKit& kit, const Look& look, const SproutStyle& st,
               const Stem& stem, const LeafSpot& spot) {
    const Sprite& s = kit.leaves[size_t(spot.sprite % int64_t(kit.leaves.size()))];
    ctx.save();
    const Point p = stem.at(spot.t);
    ctx.translate(p.x, p.y);
    // Young leaves stand closer to the stem: a spread of 0.95 becomes 0.665 at age 1. The tip leaf
    // only leans by 0.08.
    const double turn = spot.side == 0 ? 0.08 : (1 - 0.3 * spot.age) * spot.side * st.leafSpread;
    ctx.rotate(turn + stem.dir(spot.t));
    // Mirroring after the turn flips the picture across the leaf's own axis, so leaves on the two
    // sides are mirror images in posture.
    if (spot.side < 0) ctx.scale(1, -1);
    alongAxis(ctx, s, spot.size);
    tintedPicture(ctx, s, mix(look.leaf, look.young, spot.age), 0.85, 1);
    ctx.restore();
}

QPointF shifted(Point p, double d, double angle) {
    return {p.x + d * std::cos(angle), p.y + d * std::sin(angle)};
}

// A closed band of 41 samples, `half` to either side of a midline.
QPainterPath band(const Curve& at, const Along& dir, const Along& half, double end) {
    // The left edge runs forward and the right edge back, so the closed outline does not cross
    // itself between the ends. `end` is the last parameter sampled, which lets a caller stop short
    // of the curve's tip.
    std::array<QPointF, 41> left;
    std::array<QPointF, 41> right;
    for (int i = 0; i <= 40; ++i) {
        const double t = end * i / 40;
        const Point p = at(t);
        const double n = dir(t) + pi / 2;
        left[size_t(i)] = shifted(p, half(t), n);
        right[size_t(i)] = shifted(p, -half(t), n);
    }
    QPainterPath path;
    path.moveTo(left[0]);
    for (size_t i = 1; i < left.size(); ++i) path.lineTo(left[i]);
    for (size_t i = right.size(); i-- > 0;) path.lineTo(right[i]);
    path.closeSubpath();
    return path;
}

// Fills the stem's outline in layers: bark, then a colour change toward the tip, then light and
// shade along the edges. The layers are painted larger than the stem, and the clip cuts them to
// shape.
void drawStem(BitmapContext& ctx, const PhotoKit& kit, const Look& look, const Curve& at, const Along& dir,
              const Along& width, double end) {
    const QPainterPath outline = band(
        at, dir, [&](double t) { return width(t) / 2; }, end);
    ctx.save();
    ctx.clip(outline);
    const QRectF box = outline.boundingRect();
    if (!kit.barkShaded.empty()) {
        constexpr double tile = 0.16;
        // Snapping to multiples of the tile ties the bark pattern to the frame rather than to the
        // outline: a left edge at -0.02 starts the tiles at -0.16.
        const double x0 = std::floor(box.left() / tile) * tile;
        const double y0 = std::floor(box.top() / tile) * tile;
        const QImage& bark = kit.barkShaded.back();
        for (int j = 0; y0 + j * tile < box.bottom(); ++j)
            for (int i = 0; x0 + i * tile < box.right(); ++i)
                ctx.drawImage(QRectF(x0 + i * tile, y0 + j * tile, tile, tile), bark);
    } else {
        ctx.setFillColor(cgColor(look.barkOld));
        ctx.fillRect(box);
    }
    const Point a = at(0);
    const Point b = at(end);
    const RGB tip = look.twig ? look.twig->tip : look.barkYoung;
    // The old bark's stop has alpha 0, so the bark shows unchanged at the base and gives way to
    // the young and tip colours further up.
    ctx.drawLinearGradient(
        {{0.15, cgColor(look.barkOld, 0)}, {0.55, cgColor(look.barkYoung, 0.55)}, {0.95, cgColor(tip, 0.95)}},
        QPointF(a.x, a.y), QPointF(b.x, b.y), {false, true});
    // Light on the upper edge, shade on the lower one.
    for (const double side : {1.0, -1.0}) {
        ctx.setStrokeColor(side > 0 ? cgColor({1, 1, 1}, 0.22) : cgColor({0, 0, 0}, 0.3));
        // One stroke has one width, so the tapering stem needs 40 short pieces. Each is 0.7 h wide
        // and centred 0.75 h from the midline, covering 0.4 h to 1.1 h; the clip removes what
        // passes the edge.
        for (int i = 0; i < 40; ++i) {
            const double t0 = end * i / 40;
            const double t1 = end * (i + 1) / 40;
            const double h = width(t0) / 2;
            const double n = dir(t0) + pi / 2;
            ctx.setLineWidth(0.7 * h);
            QPainterPath stroke;
            stroke.moveTo(shifted(at(t0), side * 0.75 * h, n));
            stroke.lineTo(shifted(at(t1), side * 0.75 * h, n));
            ctx.stroke(stroke);
        }
    }
    ctx.restore();
}

// One needle spray of the fir sprig.
struct Spray {
    // Where the spray joins the stem. Its tangent may be taken elsewhere: the spray at 0.22
    // follows the stem's direction around 0.4.
    double t;
    double from;  // the tangent is taken between `from` and `to`
    double to;
    double turn;
    bool flipped;
    double length;
    int64_t picture;
    double mix;
};

// The order is the painting order. The four side sprays come first, and the two with turn 0, which
// lie along the stem, cover their bases.
constexpr std::array<Spray, 6> kSprays{{
    {0.26, 0.25, 0.27, 0.8, false, 0.44, 1, 0},
    {0.34, 0.33, 0.35, -0.85, true, 0.44, 2, 0},
    {0.52, 0.51, 0.53, 0.75, false, 0.34, 3, 0.35},
    {0.58, 0.57, 0.59, -0.8, true, 0.32, 4, 0.45},
    {0.22, 0.39, 0.41, 0, false, 0.5, 0, 0.05},
    {0.64, 0.84, 0.86, 0, false, 0.42, 5, 1},
}};

// Paints the stem first so that the sprays hide it where they join, and ends it at 0.97, beneath
// the last spray.
void drawFir(BitmapContext& ctx, const PhotoKit& kit, const Look& look, const Curve& at, const Along& dir,
             const Along& width) {
    drawStem(ctx, kit, look, at, dir, width, 0.97);
    for (const Spray& spray : kSprays) {
        const Sprite& s = kit.leaves[size_t(spray.picture % int64_t(kit.leaves.size()))];
        const Point p = at(spray.t);
        const Point a = at(spray.from);
        const Point b = at(spray.to);
        ctx.save();
        ctx.translate(p.x, p.y);
        ctx.rotate(std::atan2(b.y - a.y, b.x - a.x) + spray.turn);
        if (spray.flipped) ctx.scale(1, -1);
        alongAxis(ctx, s, spray.length);
        tintedPicture(ctx, s, mix(look.leaf, look.young, spray.mix), 0.6, 0.8);
        ctx.restore();
    }
}

// A blade starts at (`x0`, `y0`) and leaves at `angle`. `young` is the share of the young colour,
// and `curl` sets how far the blade sinks toward its tip.
struct StrapLeaf {
    double x0;
    double y0;
    double angle;
    double length;  // times the aspect
    double width;
    double young;
    double curl;
};

void drawYucca(BitmapContext& ctx, const Look& look, double aspect) {
    constexpr std::array<StrapLeaf, 2> leaves{{
        {-0.06, 0.02, 0.76, 1, 0.13, 0.25, 0.025},
        {0.04, -0.08, 0.6, 1.02, 0.15, 0, 0.035},
    }};
    for (const StrapLeaf& leaf : leaves) {
        const double l = leaf.length * aspect;
        const double c = leaf.curl;
        const double wd = leaf.width;
        const Curve mid = [&](double v) {
            // The curl grows with the square of v, so the base stays straight. With curl 0.025 the
            // angle falls from 0.76 to 0.71 at the tip, and the last term lowers the tip by a
            // further 0.01 or so.
            const double a = leaf.angle - 2 * c * v * v;
            return Point{leaf.x0 + v * l * std::cos(a), leaf.y0 + v * l * std::sin(a) - 0.3 * l * c * v * v};
        };
        const Along dir = [&](double v) {
            const Point p = mid(std::max(v - 0.01, 0.0));
            const Point q = mid(std::min(v + 0.01, 1.0));
            return std::atan2(q.y - p.y, q.x - p.x);
        };
        const Along half = [&](double v) {
            // The blade keeps its full width up to 0.55 and then narrows to a point; at v = 0.775
            // about 0.54 of the width is left.
            return v < 0.55 ? wd / 2 : wd / 2 * std::pow((1 - v) / 0.45, 0.9);
        };
        ctx.save();
        ctx.clip(band(mid, dir, half, 1));
        const RGB k = mix(scaled(look.leaf, 1.25), look.young, leaf.young);
        const Point s = mid(0.3);
        const double m = leaf.angle + pi / 2;
        // The gradient runs across the blade, from its lower to its upper edge, to model the fold.
        // Its axis is fixed by the leaf's starting angle and does not follow the curl.
        ctx.drawLinearGradient({{0, cgColor(scaled(k, 1.15))},
                                {0.2, cgColor(scaled(k, 0.8))},
                                {0.5, cgColor(mix(k, look.young, 0.45))},
                                {0.8, cgColor(scaled(k, 0.75))},
                                {1, cgColor(scaled(k, 0.55))}},
                               shifted(s, -wd / 2, m), shifted(s, wd / 2, m), {true, true});
        QPainterPath rib;
        for (int j = 0; j <= 40; ++j) {
            const Point p = mid(0.97 * j / 40);
            if (j == 0)
                rib.moveTo(p.x, p.y);
            else
                rib.lineTo(p.x, p.y);
        }
        ctx.setStrokeColor(cgColor(mix(k, look.young, 0.7), 0.5));
        ctx.setLineWidth(0.04 * wd);
        ctx.stroke(rib);
        ctx.restore();
    }
}

// Sets an open and a smaller, mostly closed blossom on short stalks at right angles to the stem. A
// stalk is 0.42 of the blossom's size long, so 0.126 for the larger one.
void drawBlossoms(BitmapContext& ctx, const Look& look, const Stem& stem) {
    struct Blossom {
        double t;
        double open;
        double size;
    };
    const RGB stalk = mix(look.barkYoung, {0.75, 0.3, 0.28}, 0.6);
    for (const Blossom& b : {Blossom{0.56, 1.0, 0.30}, Blossom{0.76, 0.25, 0.13}}) {
        const Point p = stem.at(b.t);
        const double tangent = stem.dir(b.t);
        const QPointF end = shifted(p, 0.42 * b.size, tangent + pi / 2);
        QPainterPath line;
        line.moveTo(p.x, p.y);
        line.lineTo(end);
        ctx.setStrokeColor(cgColor(stalk));
        ctx.setLineWidth(0.006);
        ctx.setLineCap(LineCap::round);
        ctx.stroke(line);
        // The cap is set outside the saved state, so it has to be put back by hand.
        ctx.setLineCap(LineCap::butt);
        ctx.save();
        ctx.translate(end.x(), end.y());
        ctx.rotate(tangent - 0.3);
        const QImage flower = prunusFlower(2, b.open, chosenFlowerStyle, 256);
        ctx.drawImage(QRectF(-b.size / 2, -b.size / 2, b.size, b.size), reducedFor(ctx, flower));
        ctx.restore();
    }
}

}  // namespace

std::optional<QImage> sproutImage(const Species& species, int px) {
    return sproutImage(species, LeafCache::shared().kit(species), px);
}

std::optional<QImage> sproutImage(const Species& species, const PhotoKit& kit, int px) {
    // This check also guards the painters, which take picture numbers modulo the leaf count.
    if (kit.leaves.empty() || px <= 0) return std::nullopt;
    auto ctx = sRGBContext(int(sproutAspect * px), px, false);
    if (!ctx) return std::nullopt;
    ctx->setHighQualityImages(true);
    ctx->scale(px, px);
    ctx->translate(0.05, 0.04);
    ctx->scale(0.92, 0.92);
    // Offset and blur are multiplied by `px` to keep their proportion at any size: at 200 pixels
    // the shadow lies 0.8 across and 2 down with a blur of 5.
    ctx->setShadow(Shadow{QPointF(0.004 * px, -0.01 * px), 0.025 * px, QColor::fromRgbF(0, 0, 0, 0.28f)});
    // The layer gathers the whole sprout before the shadow is cast; without it each leaf and
    // stroke would throw its own shadow on those beneath. It must be ended before the image is
    // taken.
    ctx->beginTransparencyLayer();

    const Look look = lookOf(species);
    const SproutStyle st = style(species);
    const Stem stem(st.bend);
    const Curve at = [&](double t) { return stem.at(t); };
    const Along dir = [&](double t) { return stem.dir(t); };
    // The stem thins to 0.28 of its base width at the tip, for example from 0.042 to about 0.012.
    const Along width = [&](double t) { return st.stemWidth * (1 - 0.72 * std::pow(t, 0.8)); };
    if (species.id == Species::yucca().id) {
        drawYucca(*ctx, look, 1.3030434782608695);
    } else if (kit.spray) {
        drawFir(*ctx, kit, look, at, dir, width);
    } else {
        const std::vector<LeafSpot> spots = leafSpots(st);
        for (const LeafSpot& s : spots)
            if (s.side < 0) paintSpot(*ctx, kit, look, st, stem, s);
        drawStem(*ctx, kit, look, at, dir, width, 1);
        for (const LeafSpot& s : spots)
            if (s.side >= 0) paintSpot(*ctx, kit, look, st, stem, s);
    }
    if (!kit.flowers.empty()) drawBlossoms(*ctx, look, stem);

    ctx->endTransparencyLayer();
    QImage image = ctx->makeImage();
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace verdany
