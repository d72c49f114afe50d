/*
 * Draws a cherry leaf lying flat, its shape and veins varied by hashes of the seed. Half width,
 * bend of the midline and teeth are functions of s, which runs from 0 at the blade's base to 1 at
 * its tip, and the outline, veins and midrib are laid out from them. The stalk is painted first,
 * so that the blade covers its joint, then the blade's inside under a clip, and the rim last.
 */
#include <algorithm>
#include <cmath>

#include "render/colors.h"
#include "render/hash01.h"
#include "render/prunus_pictures.h"
#include "render/sprite_mask.h"
#include "render/srgb_context.h"

namespace verdany {

Sprite prunusLeaf(int64_t seed, PrunusLeafStyle style) {
    const int64_t key = 53 * seed + 7;
    auto h = [&](int64_t k) { return hash01(key, k); };
    const bool narrow = style == PrunusLeafStyle::narrow;
    const double c = 40 + 8 * h(1);
    const double L = 440 - c;
    const double p = narrow ? 0.85 : 0.62;
    const double w = (narrow ? 0.4 : 0.52) * (0.94 + 0.12 * h(2));
    // Zero at both ends and greatest at p / (p + 0.95), about 0.39 for the broad styles. Dividing
    // by that peak makes 0.5 * L * w the largest half width.
    auto profile = [&](double s) { return std::pow(s, p) * std::pow(1 - s, 0.95); };
    const double peak = profile(p / (p + 0.95));
    auto hw = [&](double s) { return 0.5 * L * w * profile(s) / peak; };
    const double A = 0.24 * L * (h(3) - 0.5);
    auto mid = [&](double s) { return 128 + A * s * (1 - s); };
    // A sawtooth of 46 teeth along the blade, within 1.84 pixels either way. It rises slowly and
    // drops at once, so the teeth lean towards the tip, and it shrinks where the half width is
    // under 18.
    auto tooth = [&](double s, double phase) {
        if (style == PrunusLeafStyle::smooth || s <= 0.08 || s >= 0.97) return 0.0;
        const double f = 46 * s + phase;
        return (f - std::floor(f) - 0.5) * 3.68 * std::min(hw(s) / 18, 1.0);
    };
    QPainterPath outline;
    for (int i = 0; i <= 320; ++i) {
        const double s = i / 320.0;
        const QPointF upper(c + L * s, mid(s) + hw(s) + tooth(s, 0.37));
        if (i == 0)
            outline.moveTo(upper);
        else
            outline.lineTo(upper);
    }
    // Returns along the other edge with the tooth subtracted, so that a positive tooth points
    // outwards there too.
    for (int i = 320; i >= 0; --i) {
        const double s = i / 320.0;
        outline.lineTo(c + L * s, mid(s) - hw(s) - tooth(s, 0));
    }
    outline.closeSubpath();

    auto ctx = sRGBContext(448, 256, false);
    if (!ctx) return {};
    QPainterPath stalk;
    stalk.moveTo(6, 128);
    stalk.quadTo((c + 6) / 2, 128 + 8 * (h(4) - 0.5), c, 128);
    ctx->setStrokeColor(cgColor({0.62, 0.3, 0.32}));
    ctx->setLineWidth(6);
    ctx->setLineCap(LineCap::round);
    ctx->stroke(stalk);

    ctx->save();
    ctx->clip(outline);
    ctx->drawLinearGradient({{0, cgColor({0.66, 0.42, 0.5})}, {1, cgColor({0.52, 0.3, 0.38})}},
                            QPointF(c, 128 + 0.3 * L), QPointF(440, 128 - 0.3 * L));
    ctx->setFillColor(cgColor({1, 0.9, 0.95}, 0.05));
    ctx->fillEllipse(QRectF(c + 0.15 * L, 132, 0.55 * L, 0.8 * hw(0.4)));
    ctx->setLineCap(LineCap::butt);
    for (int side : {1, -1}) {
        // Separate hash numbers, 5 to 12 and 13 to 20, keep the two sides from mirroring each
        // other.
        const int64_t firstKey = side == 1 ? 5 : 13;
        for (int i = 0; i < 8; ++i) {
            const double s0 = 0.0975 * i + 0.08 + 0.02 * (h(firstKey + i) - 0.5);
            const double s1 = std::min(s0 + 0.16, 0.98);
            const QPointF S(c + L * s0, mid(s0));
            const double U = 0.86 * side * hw(s1);
            const QPointF E(c + L * s1, mid(s1) + U);
            QPainterPath vein;
            vein.moveTo(S);
            vein.quadTo(S.x() + 0.25 * (E.x() - S.x()), S.y() + 0.75 * U, E.x(), E.y());
            ctx->setStrokeColor(cgColor({0.36, 0.18, 0.24}, 0.45));
            ctx->setLineWidth(3.2);
            ctx->stroke(vein);
            ctx->setStrokeColor(cgColor({0.85, 0.62, 0.68}, 0.55));
            ctx->setLineWidth(1.3);
            ctx->stroke(vein);
        }
    }
    ctx->setStrokeColor(cgColor({0.86, 0.62, 0.66}, 0.9));
    // Line width, reach as a fraction s of L, and s * (1 - s), which puts each end on the curved
    // midline: 0.8 * 0.2 is 0.16. A new reach needs a new third number.
    const double rib[3][3] = {{5, 0.5, 0.25}, {3.5, 0.8, 0.16}, {2, 0.97, 0.0291}};
    for (const auto& r : rib) {
        QPainterPath line;
        line.moveTo(c, 128);
        line.lineTo(c + r[1] * L, 128 + r[2] * A);
        ctx->setLineWidth(r[0]);
        ctx->stroke(line);
    }
    ctx->restore();
    if (style == PrunusLeafStyle::serrateRim) {
        ctx->setStrokeColor(cgColor({0.92, 0.62, 0.62}, 0.9));
        ctx->setLineWidth(4);
    } else {
        ctx->setStrokeColor(cgColor({0.3, 0.14, 0.2}, 0.6));
        ctx->setLineWidth(2.5);
    }
    ctx->stroke(outline);
    return finishSprite(*ctx, {0.56, 0.34, 0.42}, {6, 128}, {440, 128});
}

std::vector<Sprite> prunusLeaves(PrunusLeafStyle style) {
    return {prunusLeaf(1, style), prunusLeaf(2, style), prunusLeaf(3, style), prunusLeaf(4, style)};
}

}  // namespace verdany
