/*
 * Paints whole pots in layers, choosing terracotta or plastic by the kind. The painters clip to a
 * shape, cover it with an opaque base and then add translucent gradients, lines and dots, so the
 * order of the layers decides what tints what. Style values scale the strength of most layers.
 * Random details come from a stream set by the pot's seed and width, and each number drawn shifts
 * the later ones: adding, removing or reordering a draw changes the picture.
 */
#include "pots/pot_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/bitmap_context.h"
#include "pots/wear_rng.h"

namespace verdany {
namespace {

// Continues the end colours past both ends of a gradient. The plastic lip needs this, since it
// sticks out beyond the two points that its side shading runs between.
constexpr GradientExtend kExtended{.before = true, .after = true};

// Clamped because callers multiply alphas by style strengths, and `fromRgbF` gives an invalid
// colour for an alpha outside 0 to 1.
QColor rgba(double r, double g, double b, double a) {
    auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(r), unit(g), unit(b), unit(a));
}

QColor black(double alpha) {
    return rgba(0, 0, 0, alpha);
}

QColor white(double alpha) {
    return rgba(1, 1, 1, alpha);
}

// The stream of rings, grain and dots of one pot: its state is set directly from the seed and the
// width, not through the seeding constructor, so that it differs from the wear's stream.
WearRNG potStream(int64_t seed, double width) {
    // Unsigned arithmetic wraps on overflow, so a huge or negative seed is well defined. The width
    // counts in whole points: seed 1 and width 55 give 31 + 55 = 86.
    const uint64_t x = static_cast<uint64_t>(seed) * 31u + static_cast<uint64_t>(static_cast<int64_t>(width));
    return WearRNG::withState(0x12345678ull + x * 0x9E3779B97F4A7C15ull);
}

QPainterPath polygon(std::initializer_list<QPointF> corners) {
    QPainterPath path;
    path.addPolygon(QPolygonF(corners));
    path.closeSubpath();
    return path;
}

// The terracotta shading across body or rim: brightest left of the centre, darkest at the right edge.
std::vector<GradientStop> terracottaShade(const PotKind& kind, double shade, double lighten) {
    constexpr std::array<double, 6> locations{0, 0.12, 0.32, 0.55, 0.85, 1};
    // At `shade` 0 the factors are all 1 and the colour is flat. At `shade` 1 a red of 0.72 goes
    // from 0.504 at the left edge through 0.792 at 0.32 to about 0.446 at the right edge.
    const std::array<double, 6> factors{1 - 0.3 * shade,  1 - 0.08 * shade, 1 + 0.1 * shade,
                                        1 + 0.02 * shade, 1 - 0.18 * shade, 1 - 0.38 * shade};
    std::vector<GradientStop> stops;
    for (size_t i = 0; i < locations.size(); ++i) {
        const double f = factors[i] * lighten;
        stops.push_back({locations[i], rgba(std::min(kind.r * f, 1.0), std::min(kind.g * f, 1.0),
                                            std::min(kind.b * f, 1.0), 1)});
    }
    return stops;
}

void fillWith(BitmapContext& ctx, const QRectF& r, const QColor& color) {
    ctx.setFillColor(color);
    ctx.fillRect(r);
}

// Rings and grain share one stream, with the rings first. Leaving out the grain through `details`
// therefore does not move the rings.
void drawTerracottaPot(BitmapContext& ctx, const PotKind& kind, Point base, const PotDrawing& how) {
    const double x = base.x;
    const double y = base.y;
    const double w = kind.width;
    const double h = kind.height;
    const PotStyle& style = how.style;
    const double s = style.shade;
    const double q = style.rimShadow;
    const double k = style.rings;
    const double gs = style.grainSize;
    const double gr = how.details ? style.grain : 0;
    WearRNG rng = potStream(how.seed, w);

    // The body reaches up to y - 8 while the rim starts at y - 10. The rim is painted later and
    // covers the 2 pt overlap, so no gap shows between them.
    const QPainterPath body =
        polygon({{x - w / 2 + 8, y - h}, {x + w / 2 - 8, y - h}, {x + w / 2, y - 8}, {x - w / 2, y - 8}});
    const QRectF rim(x - w / 2 - 4, y - 10, w + 8, 12);

    // Body: shading, turning rings and the shadow under the rim.
    ctx.save();
    ctx.clip(body);
    if (s > 0) {
        ctx.drawLinearGradient(terracottaShade(kind, s, 1), {x - w / 2, y - h / 2}, {x + w / 2, y - h / 2},
                               kExtended);
        ctx.drawLinearGradient({{0, black(0.12 * s)}, {1, black(0)}}, {x, y - h}, {x, y - 0.55 * h});
    } else {
        fillWith(ctx, body.boundingRect(), kind.color());
    }
    if (k > 0) {
        const double top = y - 10;
        // A ring takes its tone, thickness and distance to the next from the stream, in that
        // order. On a pot 40 high, steps averaging 4 give about seven rings below the rim.
        double hy = (y - h) + rng.r(2, 4);
        while (hy < top) {
            const bool dark = rng.next() < 0.6;
            const QColor color = dark ? rgba(0.25, 0.1, 0.05, 0.07 * k) : rgba(1, 0.85, 0.7, 0.06 * k);
            fillWith(ctx, QRectF(x - w / 2, hy, w, rng.r(0.4, 0.9)), color);
            hy += rng.r(2.5, 5.5);
        }
    }
    if (q > 0) {
        // The strength stops growing at a `rimShadow` of 1.5, where alpha is 0.57, but the shadow
        // goes on getting longer.
        ctx.drawLinearGradient({{0, black(0.38 * std::min(q, 1.5))}, {1, black(0)}}, {x, y - 10},
                               {x, y - 10 - 3.5 * q});
    }
    ctx.restore();

    // Rim: slightly lighter shading, a light along its top and a shadow along its bottom.
    ctx.save();
    ctx.clipToRect(rim);
    if (s > 0) {
        const double mid = rim.center().y();
        ctx.drawLinearGradient(terracottaShade(kind, s, 1.05), {rim.left(), mid}, {rim.right(), mid},
                               kExtended);
    } else {
        fillWith(ctx, rim, kind.color());
    }
    if (q > 0) {
        const double m = std::min(q, 1.5);
        ctx.drawLinearGradient({{0, rgba(1, 0.9, 0.8, 0.28 * m)}, {1, rgba(1, 0.9, 0.8, 0)}}, {x, y + 2},
                               {x, y - 0.5});
        ctx.drawLinearGradient({{0, black(0.3 * m)}, {1, black(0)}}, {x, y - 10}, {x, y - 7});
    }
    ctx.restore();

    // Grain over body and rim, light and dark dots in equal shares.
    if (gr > 0) {
        ctx.save();
        // The dots are scattered over the whole box, so this clip keeps them out of the empty
        // corners beside the narrowing body.
        ctx.clip(kind.path(base));
        const QRectF box(x - w / 2 - 4, y - h, w + 8, h + 2);
        // Dividing by the squared grain size keeps the covered area about equal when dots get
        // larger. A pot 55 by 40 has a box of 63 by 42: 378 dots at grain 1 and size 1, 94 at size
        // 2. The size must not be 0.
        const int dots = static_cast<int>(std::min(gr, 2.0) * (box.width() * box.height() / 7) / (gs * gs));
        const QColor light = rgba(1, 0.88, 0.75, 0.13 * gr);
        const QColor dark = rgba(0.28, 0.11, 0.05, 0.13 * gr);
        for (int i = 0; i < dots; ++i) {
            // One statement per number fixes the order of the draws; as arguments of a single call
            // they could be evaluated in a different order by another compiler.
            const double cx = rng.r(box.left(), box.right());
            const double cy = rng.r(box.top(), box.bottom());
            const double radius = gs * rng.r(0.25, 0.7);
            ctx.setFillColor(rng.next() < 0.5 ? light : dark);
            ctx.fillEllipse(QRectF(cx - radius, cy - radius, 2 * radius, 2 * radius));
        }
        ctx.restore();
    }
}

}  // namespace

void drawPlasticPot(BitmapContext& ctx, const PotKind& kind, Point base, const PlasticDrawing& how) {
    const double x = base.x;
    const double y = base.y;
    const double w = kind.width;
    const double h = kind.height;
    const PlasticStyle& style = how.style;
    const double s = style.shade;
    const double k = style.sheen;
    const double q = style.ridges;
    const double p = style.lip;
    const double gr = style.grain;
    // The outline's top corners: its sides flare beyond the half width by as much as the outline does.
    const double t = kind.half(y + 2, base) - w / 2;
    // For the kind 55 wide and 40 high, `t` is 10 * 4 / 32 = 1.25, so these edges lie 28.75 to
    // either side of `x`.
    const double L = x - w / 2 - t;
    const double R = x + w / 2 + t;
    const double top = y + 2;
    const QPainterPath outline = kind.path(base);
    const QRectF box = outline.boundingRect();
    auto across = [&](std::vector<GradientStop> stops) {
        ctx.drawLinearGradient(stops, {L, y}, {R, y}, kExtended);
    };
    // A soft upright stripe, with positions as fractions of the way from `L` to `R`. Its outer
    // stops are transparent, so extending the gradient adds nothing beyond them.
    auto band = [&](double alpha, double from, double peak, double to) {
        across({{from, white(0)}, {peak, white(alpha)}, {to, white(0)}});
    };

    ctx.save();
    ctx.clip(outline);
    fillWith(ctx, box, kind.color());
    across({{0, black(0.4 * s)},
            {0.1, black(0.14 * s)},
            {0.3, black(0)},
            {0.6, black(0.04 * s)},
            {0.86, black(0.26 * s)},
            {1, black(0.5 * s)}});
    band(0.05 * s, 0.12, 0.3, 0.5);
    if (k > 0) {
        // The first two bands share their peak at 0.28, which puts a narrow bright core inside a
        // wide glow; the third is a faint reflection near the right edge.
        band(0.1 * k, 0.17, 0.28, 0.4);
        band(0.07 * k, 0.255, 0.28, 0.305);
        band(0.035 * k, 0.78, 0.83, 0.88);
    }
    ctx.drawLinearGradient({{0, black(0.18 * s)}, {1, black(0)}}, {x, y - h}, {x, y - 0.5 * h});
    if (q > 0) {
        // The step sits 12 % of the height below the top, but at least 5 pt: a height of 40 would
        // give 4.8 and gets 5. A light line directly above a dark one makes it read as a ledge.
        const double e = top - std::max(0.12 * h, 5.0);
        fillWith(ctx, QRectF(L, e, R - L, 0.7), white(0.1 * q));
        fillWith(ctx, QRectF(L, e - 1.1, R - L, 1.1), black(0.35 * q));
        if (how.ribs) {
            // A width of 55 gives n = 6 and so five ribs, 47 / 6 or about 7.8 pt apart. The loop
            // leaves out 0 and n, which would fall on the bottom corners.
            const int n = std::max(5, static_cast<int>(w / 9));
            for (int i = 1; i < n; ++i) {
                const double xi = (x - w / 2 + 4) + (w - 8) * i / n;
                fillWith(ctx, QRectF(xi + 0.5, y - h, 0.9, 0.22 * h), black(0.22 * q));
                fillWith(ctx, QRectF(xi - 0.3, y - h, 0.7, 0.22 * h), white(0.06 * q));
            }
        }
    }
    if (gr > 0) {
        // Nothing else on a plastic pot is random, so without grain the seed has no effect on the
        // picture.
        WearRNG rng = potStream(how.seed, w);
        const int dots = static_cast<int>(gr * box.width() * box.height() / 3);
        for (int i = 0; i < dots; ++i) {
            const double cx = rng.r(box.left(), box.right());
            const double cy = rng.r(box.top(), box.bottom());
            const double radius = rng.r(0.15, 0.35);
            ctx.setFillColor(rng.next() < 0.5 ? white(0.06 * gr) : black(0.06 * gr));
            ctx.fillEllipse(QRectF(cx - radius, cy - radius, 2 * radius, 2 * radius));
        }
    }
    fillWith(ctx, QRectF(L, top - 0.8, R - L, 0.8), white(0.16));
    ctx.restore();

    if (p > 0) {
        // Drawn after the outline's clip is gone, because the lip sticks out `p` on both sides.
        // Its upper edge stays level with the outline's top, and a corner radius of half its
        // height makes the ends round.
        const QRectF lipBox(L - p, top - 2.6 * p, R - L + 2 * p, 2.6 * p);
        QPainterPath lip;
        lip.addRoundedRect(lipBox, 1.3 * p, 1.3 * p);
        ctx.save();
        ctx.clip(lip);
        ctx.setFillColor(kind.color());
        ctx.fill(lip);
        // With y up, `bottom()` of a QRectF is the visually upper edge, so this runs from light at
        // the top to dark underneath.
        ctx.drawLinearGradient({{0, white(0.18)}, {0.45, black(0)}, {1, black(0.35)}}, {x, lipBox.bottom()},
                               {x, lipBox.top()});
        across({{0, black(0.35)}, {0.12, black(0.1)}, {0.3, black(0)}, {0.86, black(0.2)}, {1, black(0.45)}});
        ctx.restore();
    }
}

void drawPot(BitmapContext& ctx, const PotKind& kind, Point base, const PotDrawing& how) {
    if (kind.rimless()) {
        // `style` is not named here and so keeps its default, which means a style set in `how`
        // does not reach plastic pots.
        drawPlasticPot(ctx, kind, base, {.seed = how.seed, .ribs = how.details});
    } else {
        drawTerracottaPot(ctx, kind, base, how);
    }
}

}  // namespace verdany
