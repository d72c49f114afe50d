/*
 * Paints ivy leaf sprites from a seed and a lobe count, with no picture file. ivyLeaf lays out an
 * outline in polar coordinates around the point where stalk and blade meet, turns it into a closed
 * path, then paints stalk, blade, veins and rim in that order, each over the last. The variation
 * comes from hash01 under numbered keys, so a seed gives the same leaf each time, and giving a key
 * another use changes leaves that already depend on it.
 */
#include <cmath>
#include <numbers>

#include "render/colors.h"
#include "render/hash01.h"
#include "render/procedural_leaves.h"
#include "render/sprite_mask.h"
#include "render/srgb_context.h"

namespace verdany {

namespace {

constexpr RGB kGround{0.3, 0.54, 0.32};
constexpr double kRadius = 290;

struct OutlinePoint {
    double degrees;
    double radius;  // fraction of kRadius
    bool lobeTip;
};

// The control point is pushed sideways by bend times the chord's length over kRadius, so short
// pieces bow less: a bend of 11.6 on a chord of 87 moves it by about 3.5.
QPainterPath curve(QPointF s, QPointF e, double bend) {
    const QPointF control = (s + e) / 2 + bend * QPointF(-(e.y() - s.y()), e.x() - s.x()) / kRadius;
    QPainterPath p;
    p.moveTo(s);
    p.quadTo(control, e);
    return p;
}

}  // namespace

Sprite ivyLeaf(int64_t seed, int64_t lobes) {
    const int64_t key = 31 * seed;
    auto h = [&](int64_t k) { return hash01(key, k); };
    const double x0 = 6 + kRadius * (0.34 + 0.06 * h(1));
    const QPointF centre(x0, 192);
    const double g = 0.9 + 0.2 * h(3);
    const double l = 0.9 + 0.2 * h(2);
    std::vector<OutlinePoint> outline;
    int64_t veinKey;
    if (lobes == 5) {
        // The notch between two side lobes lies 4 degrees beyond the middle of their angles: with
        // l and g at 1, L is 52, m is 82 and the notches stand at -86 and 86.
        const double L = 52 * l;
        const double m = (L + 112 * g) / 2;
        const double o = 0.42 * (0.9 + 0.2 * h(5));
        const double r = 0.68 * (0.9 + 0.2 * h(4));
        outline = {{-178, 0.07, false},   {-112 * g, o, true}, {-4 - m, 0.27, false}, {-L, r, true},
                   {-L / 2, 0.42, false}, {0, 0.88, true},     {L / 2, 0.42, false},  {L, r, true},
                   {m + 4, 0.27, false},  {112 * g, o, true},  {178, 0.07, false}};
        // Keys 1 to 5 are spent by now, so the stalk takes 6 and the five veins 7 to 11; the other
        // branch spends 1 to 3 and goes on from 4.
        veinKey = 6;
    } else {
        const double L = 62 * l;
        const double q = 0.62 * g;
        outline = {{-178, 0.1, false},    {-125, 0.3, false}, {-L, q, true},
                   {-L / 2, 0.46, false}, {0, 0.9, true},     {L / 2, 0.46, false},
                   {L, q, true},          {125, 0.3, false},  {178, 0.1, false}};
        veinKey = 4;
    }
    auto pointAt = [&](double degrees, double radius) {
        const double a = degrees * std::numbers::pi / 180;
        return centre + kRadius * radius * QPointF(std::cos(a), std::sin(a));
    };
    QPainterPath blade;
    blade.moveTo(pointAt(outline[0].degrees, outline[0].radius));
    for (size_t i = 1; i < outline.size(); ++i) {
        const OutlinePoint& a = outline[i - 1];
        const OutlinePoint& b = outline[i];
        blade.quadTo(pointAt((a.degrees + b.degrees) / 2, 1.04 * (a.radius + b.radius) / 2),
                     pointAt(b.degrees, b.radius));
    }
    blade.closeSubpath();

    auto ctx = sRGBContext(448, 384, false);
    if (!ctx) return {};
    QPainterPath stalk;
    stalk.moveTo(6, 192);
    stalk.quadTo((x0 + 6) / 2, 192 + 10 * (h(veinKey) - 0.5), x0, 192);
    ctx->setStrokeColor(cgColor({0.62, 0.66, 0.4}));
    ctx->setLineWidth(7);
    ctx->setLineCap(LineCap::round);
    ctx->stroke(stalk);

    // The clip keeps gradient and veins inside the blade. It is lifted before the rim is stroked,
    // since it would cut off the outer half of that line.
    ctx->save();
    ctx->clip(blade);
    ctx->drawLinearGradient({{0, cgColor({0.42, 0.66, 0.42})}, {1, cgColor({0.3, 0.54, 0.32})}},
                            QPointF(x0, 366), QPointF(x0 + kRadius, 47));
    int64_t j = veinKey + 1;
    ctx->setLineCap(LineCap::butt);
    for (const OutlinePoint& e : outline) {
        if (!e.lobeTip) continue;
        const QPointF d = pointAt(e.degrees, e.radius) - centre;
        const double bend = 0.08 * kRadius * (h(j++) - 0.5);
        ctx->setStrokeColor(cgColor({0.8, 0.88, 0.72}, 0.85));
        // Start and end as fractions of the way to the lobe's tip, then the line width: the vein
        // thins outward and stops at 0.92.
        const double pieces[3][3] = {{0, 0.35, 6}, {0.35, 0.7, 4}, {0.57, 0.92, 2}};
        for (const auto& piece : pieces) {
            ctx->setLineWidth(piece[2]);
            ctx->stroke(curve(centre + piece[0] * d, centre + piece[1] * d, bend));
        }
        ctx->setStrokeColor(cgColor({0.7, 0.82, 0.64}, 0.45));
        ctx->setLineWidth(1.6);
        const double length = 0.22 * std::hypot(d.x(), d.y());
        const double angle = std::atan2(d.y(), d.x());
        for (double at : {0.35, 0.6}) {
            for (double turn : {0.75, -0.75}) {
                const QPointF s = centre + at * d;
                QPainterPath veinlet;
                veinlet.moveTo(s);
                veinlet.lineTo(s + length * QPointF(std::cos(angle + turn), std::sin(angle + turn)));
                ctx->stroke(veinlet);
            }
        }
    }
    ctx->restore();
    ctx->setStrokeColor(cgColor({0.2, 0.4, 0.22}, 0.6));
    ctx->setLineWidth(3);
    ctx->stroke(blade);

    QPointF tip;
    for (const OutlinePoint& e : outline)
        if (e.degrees == 0) tip = pointAt(0, e.radius);
    return finishSprite(*ctx, kGround, {6, 192}, {tip.x(), tip.y()});
}

std::vector<Sprite> ivyLeaves() {
    return {ivyLeaf(1, 5), ivyLeaf(2, 5), ivyLeaf(3, 5), ivyLeaf(4, 3), ivyLeaf(5, 3)};
}

}  // namespace verdany
