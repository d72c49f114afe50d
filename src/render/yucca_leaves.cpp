/*
 * Draws the four 128 by 128 pieces of a strap-shaped leaf: two of full width, one that narrows and
 * one that closes to a point. `halfWidth` sets the outline of each, and `strapPiece` clips to it
 * before painting a cross gradient and veins at heights shared by all pieces, so that the pattern
 * lines up from one to the next.
 */
#include <cmath>

#include "render/colors.h"
#include "render/procedural_leaves.h"
#include "render/sprite_mask.h"
#include "render/srgb_context.h"

namespace verdany {

namespace {

// A power of a base below zero counts as 0, so the pointed end closes at x = 128.
double power(double base, double e) {
    return base <= 0 ? 0 : std::pow(base, e);
}

double halfWidth(int piece, double x) {
    switch (piece) {
        case 2:
            return 54 * power(1 - x / 256, 0.75);
        case 3:
            // Starts at 54 * 0.5^0.75, about 32.1, which is where piece 2 ends at x = 128; change
            // both together or the joint shows a step.
            return 54 * power((1 - x / 128) / 2, 0.75);
        default:
            return 54;
    }
}

Sprite strapPiece(int piece) {
    auto ctx = sRGBContext(128, 128, false);
    if (!ctx) return {};
    QPainterPath outline;
    outline.moveTo(0, piece == 3 ? 64 - 54 * std::pow(0.5, 0.75) : 10);
    for (int x = 0; x <= 128; x += 4) outline.lineTo(x, 64 - halfWidth(piece, x));
    for (int x = 128; x >= 0; x -= 4) outline.lineTo(x, 64 + halfWidth(piece, x));
    outline.closeSubpath();
    ctx->clip(outline);
    const QColor dark = cgColor({0.16, 0.3, 0.13});
    const QColor mid = cgColor({0.3, 0.48, 0.22});
    ctx->drawLinearGradient(
        {{0, dark}, {0.3, mid}, {0.5, cgColor({0.46, 0.62, 0.32})}, {0.7, mid}, {1, dark}}, QPointF(0, 10),
        QPointF(0, 118));
    ctx->setStrokeColor(cgColor({0.2, 0.36, 0.16}, 0.35));
    ctx->setLineWidth(1);
    // Symmetric about y = 64, at 0.2, 0.45 and 0.7 of the half width 54.
    for (double y : {26.2, 39.7, 53.2, 74.8, 88.3, 101.8}) {
        QPainterPath vein;
        vein.moveTo(0, y);
        vein.lineTo(128, y);
        ctx->stroke(vein);
    }
    return finishSprite(*ctx, {0.3, 0.48, 0.22}, {0, 64}, {128, 64});
}

}  // namespace

std::vector<Sprite> yuccaLeaves() {
    return {strapPiece(0), strapPiece(1), strapPiece(2), strapPiece(3)};
}

}  // namespace verdany
