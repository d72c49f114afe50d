/*
 * Paints cherry blossoms with vector paths and gradients, both as separate sprites for a mesh and
 * as whole pictures. PrunusFlower3D::sprites gives each part its own 128 pixel canvas.
 * prunusFlower paints back to front on one canvas: sepals, then either a closed bud or the petals,
 * the centre and the stamens, with small variations hashed from the seed. prunusPetal draws one
 * petal of fixed shape. No state outlives a call, and a canvas that cannot be made gives an empty
 * result.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/colors.h"
#include "render/hash01.h"
#include "render/prunus_pictures.h"
#include "render/sprite_mask.h"
#include "render/srgb_context.h"

namespace verdany {

namespace {

constexpr double pi = std::numbers::pi;
constexpr RGB kSpriteGround{0.96, 0.8, 0.86};

QPointF polar(double r, double a) {
    return r * QPointF(std::cos(a), std::sin(a));
}

// A petal from (b0, 0) out to (E, 0) and back, with the controls' fractions of length and width.
QPainterPath petalPath(double b0, double E, double F, const double (&k)[6]) {
    // k[0] and k[2] place the controls along the length, k[1] and k[3] across it on the way out,
    // k[4] and k[5] on the way back. With k[2] above 1 the curves overshoot E slightly and turn
    // back, so the edges meet in a shallow notch.
    QPainterPath p;
    p.moveTo(b0, 0);
    p.cubicTo(k[0] * E, k[1] * F, k[2] * E, k[3] * F, E, 0);
    p.cubicTo(k[2] * E, k[4] * F, k[0] * E, k[5] * F, b0, 0);
    p.closeSubpath();
    return p;
}

// The outline starts at the origin, moved to (3, 64), so its tip at 113.92 lands at 116.92, close
// to the (117, 64) handed to finishSprite. Change one and the other must follow.
Sprite petalStage(const RGB& stage) {
    auto ctx = sRGBContext(128, 128, false);
    if (!ctx) return {};
    ctx->translate(3, 64);
    QPainterPath outline;
    outline.moveTo(0, 0);
    outline.cubicTo(25.0624, -56.823296, 120.7552, -62.701568, 113.92, 0);
    outline.cubicTo(120.7552, 62.701568, 25.0624, 56.823296, 0, 0);
    outline.closeSubpath();
    ctx->save();
    ctx->clip(outline);
    ctx->drawLinearGradient({{0, cgColor({0.86, 0.42, 0.58})}, {0.45, cgColor(stage)}, {1, cgColor(stage)}},
                            QPointF(0, 0), QPointF(113.92, 0));
    ctx->setStrokeColor(cgColor({0.86, 0.52, 0.66}, 0.3));
    ctx->setLineWidth(1);
    const double veins[5][2] = {{-33.310208, -39.18848},
                                {-16.655104, -19.59424},
                                {0, 0},
                                {16.655104, 19.59424},
                                {33.310208, 39.18848}};
    for (const auto& v : veins) {
        QPainterPath vein;
        vein.moveTo(0, 0);
        vein.quadTo(45.568, v[1], 93.4144, v[0]);
        ctx->stroke(vein);
    }
    // Drops the clip before the rim is stroked; otherwise the outer half of the line would be cut
    // off.
    ctx->restore();
    ctx->setStrokeColor(cgColor({0.8, 0.55, 0.65}, 0.4));
    ctx->setLineWidth(1.2);
    ctx->stroke(outline);
    return finishSprite(*ctx, kSpriteGround, {3, 64}, {117, 64});
}

Sprite sepalSprite() {
    auto ctx = sRGBContext(128, 128, false);
    if (!ctx) return {};
    ctx->translate(3, 64);
    QPainterPath outline;
    outline.moveTo(0, -14.35392);
    outline.quadTo(56.96, -35.8848, 113.92, 0);
    outline.quadTo(56.96, 35.8848, 0, 14.35392);
    outline.closeSubpath();
    ctx->clip(outline);
    ctx->drawLinearGradient({{0, cgColor({0.45, 0.1, 0.16})}, {1, cgColor({0.66, 0.18, 0.24})}},
                            QPointF(0, 0), QPointF(113.92, 0));
    return finishSprite(*ctx, kSpriteGround, {3, 64}, {117, 64});
}

Sprite stamenSprite() {
    auto ctx = sRGBContext(128, 128, false);
    if (!ctx) return {};
    // b runs from -0.5 to 0.5 over eleven filaments. With a hash of 0.5 the middle one ends at
    // (64, 110.08) and the first at (14.08, 98.56), which gives the tuft a domed edge.
    for (int i = 0; i <= 10; ++i) {
        const double b = i / 10.0 - 0.5;
        const QPointF end(64 + 99.84 * b, 128 * (0.8 + 0.12 * hash01(91, i)) - 23.04 * std::fabs(b));
        QPainterPath filament;
        filament.moveTo(64, 3);
        filament.quadTo(64 + 32 * b, 57.6, end.x(), end.y());
        ctx->setStrokeColor(cgColor({1, 0.97, 0.97}, 0.95));
        ctx->setLineWidth(2.2);
        ctx->stroke(filament);
        ctx->setFillColor(cgColor({0.95, 0.8, 0.3}));
        ctx->fillEllipse(QRectF(end.x() - 5.5, end.y() - 4.4, 11, 8.8));
    }
    return finishSprite(*ctx, kSpriteGround, {64, 3}, {64, 123});
}

}  // namespace

// The order must match the indices in PrunusFlower3D: petal() picks 0 to 2, sepal is 3 and stamens
// 4. A sprite that could not be drawn stays as an empty entry, so the later ones keep their index.
std::vector<Sprite> PrunusFlower3D::sprites() {
    return {petalStage({0.9, 0.52, 0.66}), petalStage({0.96, 0.72, 0.8}), petalStage({0.99, 0.9, 0.94}),
            sepalSprite(), stamenSprite()};
}

QImage prunusFlower(int64_t seed, double open, PrunusFlowerStyle style, int side) {
    auto ctx = sRGBContext(side, side, false);
    if (!ctx) return {};
    const int64_t key = 71 * seed + 3;
    // Numbers given to h must not overlap: 1 turns the flower, 2 to 16 shape the petals, and those
    // from 17 on the stamens. Sharing one would tie two variations together.
    auto h = [&](int64_t k) { return hash01(key, k); };
    const QPointF M(side / 2.0, side / 2.0);
    open = std::clamp(open, 0.0, 1.0);
    const double turn = 2 * pi * h(1);
    // l is the length and q the half width at the base. The extra pi / 5 is half the spacing of
    // the petals, which puts the sepals in the gaps between them.
    auto sepals = [&](double l, double q) {
        ctx->setFillColor(cgColor({0.62, 0.16, 0.22}));
        for (int k = 0; k < 5; ++k) {
            ctx->save();
            ctx->translate(M.x(), M.y());
            ctx->rotate(turn + pi / 5 + 2 * pi * k / 5);
            QPainterPath sepal;
            sepal.moveTo(0, -q);
            sepal.quadTo(0.6 * l, -q, l, 0);
            sepal.quadTo(0.6 * l, q, 0, q);
            sepal.closeSubpath();
            ctx->fill(sepal);
            ctx->restore();
        }
    };
    if (open < 0.3) {
        // With side 100 and open 0.2 the radius is 18 and the sepals reach 22.5, so their points
        // show beyond the disc painted over them.
        const double r = (0.1 + 0.4 * open) * side;
        sepals(1.25 * r, 0.35 * r);
        ctx->save();
        QPainterPath disc;
        disc.addEllipse(M, r, r);
        ctx->clip(disc);
        ctx->drawRadialGradient({{0, cgColor({0.98, 0.8, 0.88})}, {1, cgColor({0.86, 0.48, 0.62})}},
                                M + QPointF(-0.3 * r, 0.3 * r), 0, M, 1.1 * r);
        ctx->setStrokeColor(cgColor({0.78, 0.4, 0.55}, 0.6));
        ctx->setLineWidth(std::max(side / 160.0, 1.0));
        for (int k = 0; k < 5; ++k) {
            const double t = turn + 2 * pi * k / 5;
            QPainterPath seam;
            seam.moveTo(M);
            seam.quadTo(M + polar(0.6 * r, t + 0.6), M + polar(1.1 * r, t));
            ctx->stroke(seam);
        }
        ctx->restore();
        return ctx->makeImage();
    }
    const bool wide = style == PrunusFlowerStyle::open;
    const bool oval = style == PrunusFlowerStyle::oval;
    // Restarts the opening at 0 where the bud stage ends, up to 1 in full bloom. Side 100 and open
    // 0.65 give x 0.5 and, for styles other than open, R 33.3.
    const double x = (open - 0.3) / 0.7;
    const double R = (wide ? 0.34 : 0.43) * side * (0.55 + 0.45 * x);
    sepals((wide ? 0.95 : 0.7) * R, 0.2 * R);
    // Young petals are wider for their length: the first factor falls from 1.25 to 1 while R
    // grows.
    const double W = (1.25 - 0.25 * x) * (oval ? 0.62 : wide ? 0.72 : 0.92) * R;
    const double b0 = 0.3 * R * (0.1 + 0.12 * x);
    static constexpr double kOval[6] = {0.35, -0.62, 1.02, -0.42, 0.42, 0.62};
    static constexpr double kRound[6] = {0.25, -0.55, 1.08, -0.62, 0.62, 0.55};
    const RGB pale{0.99, 0.9 - 0.08 * (1 - x), 0.94 - 0.04 * (1 - x)};
    for (int i = 0; i < 5; ++i) {
        const double angle = turn + 2 * pi * i / 5 + 0.08 * (h(2 + 3 * i) - 0.5);
        const double E = R * (0.92 + 0.12 * h(3 + 3 * i));
        const double F = W * (0.92 + 0.12 * h(4 + 3 * i));
        const QPainterPath petal = petalPath(b0, E, F, oval ? kOval : kRound);
        ctx->save();
        ctx->translate(M.x(), M.y());
        ctx->rotate(angle);
        // Two levels are needed: the inner restore ends the clip, the outer one the petal's turn,
        // so the rim is stroked uncut but still in the petal's frame.
        ctx->save();
        ctx->clip(petal);
        ctx->drawLinearGradient({{0, cgColor({0.93, 0.62, 0.74})}, {0.55, cgColor(pale)}, {1, cgColor(pale)}},
                                QPointF(b0, 0), QPointF(E, 0));
        ctx->setStrokeColor(cgColor({0.86, 0.52, 0.66}, oval ? 0.55 : 0.25));
        ctx->setLineWidth(std::max(side / 200.0, 0.8));
        for (int j = -2; j <= 2; ++j) {
            QPainterPath vein;
            vein.moveTo(b0, 0);
            vein.quadTo(0.4 * E, 0.2 * j * F, 0.8 * E, 0.17 * j * F);
            ctx->stroke(vein);
        }
        ctx->restore();
        ctx->setStrokeColor(cgColor({0.8, 0.55, 0.65}, 0.35));
        ctx->setLineWidth(std::max(side / 256.0, 0.8));
        ctx->stroke(petal);
        ctx->restore();
    }
    ctx->setFillColor(cgColor({0.8, 0.26, 0.34}));
    ctx->fillEllipse(QRectF(M.x() - 0.2 * R, M.y() - 0.2 * R, 0.4 * R, 0.4 * R));
    ctx->setFillColor(cgColor({0.62, 0.14, 0.24}));
    ctx->fillEllipse(QRectF(M.x() - 0.1 * R, M.y() - 0.1 * R, 0.2 * R, 0.2 * R));
    const int n = wide ? 28 : 24;
    // A round flower that has just opened has L0 0.165 R, so with a hash of 0.5 its stamens end at
    // 0.15 R, still over the centre disc; in full bloom they reach about half of R.
    const double L0 = (0.3 + 0.7 * x) * (wide ? 0.75 : 0.55) * R;
    const double m = std::max(side / 110.0, 1.2);
    const bool yellow = style == PrunusFlowerStyle::roundYellow || oval;
    for (int j = 0; j < n; ++j) {
        const double t = 2 * pi * j / n + 0.2 * (h(17 + 2 * j) - 0.5);
        const QPointF end = M + polar(L0 * (0.7 + 0.4 * h(18 + 2 * j)), t);
        QPainterPath filament;
        filament.moveTo(M + polar(0.12 * R, t));
        filament.lineTo(end);
        ctx->setStrokeColor(cgColor({1, 0.97, 0.97}, 0.95));
        ctx->setLineWidth(std::max(side / 220.0, 0.8));
        ctx->stroke(filament);
        ctx->setFillColor(yellow ? cgColor({0.95, 0.8, 0.3}) : cgColor({1, 0.98, 0.95}));
        ctx->fillEllipse(QRectF(end.x() - m, end.y() - m, 2 * m, 2 * m));
    }
    return ctx->makeImage();
}

QImage prunusPetal(int side) {
    auto ctx = sRGBContext(side, side, false);
    if (!ctx) return {};
    const double f = 0.42 * side;
    const double g = 0.9 * f;
    // Centres the petal lengthwise: at side 100 it runs from 29 to 71.
    ctx->translate(side / 2.0 - f / 2, side / 2.0);
    QPainterPath outline;
    outline.moveTo(0, 0);
    outline.cubicTo(0.25 * f, -0.55 * g, 1.08 * f, -0.62 * g, f, 0);
    outline.cubicTo(1.08 * f, 0.62 * g, 0.25 * f, 0.55 * g, 0, 0);
    outline.closeSubpath();
    ctx->clip(outline);
    ctx->drawLinearGradient({{0, cgColor({0.93, 0.62, 0.74})}, {0.6, cgColor({0.99, 0.9, 0.94})}},
                            QPointF(0, 0), QPointF(f, 0), {false, true});
    return ctx->makeImage();
}

}  // namespace verdany
