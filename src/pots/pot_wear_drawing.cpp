#include "pots/pot_wear_drawing.h"

#include <algorithm>

#include "platform/bitmap_context.h"

namespace verdany {
namespace {

// The kind's colour brightened by its lip tone, for the light lip along each crack.
QColor lipColor(const PotKind& kind) {
    const double tone = kind.crackLipTone();
    auto lit = [&](double c) { return static_cast<float>(std::min(c * tone, 1.0)); };
    return QColor::fromRgbF(lit(kind.r), lit(kind.g), lit(kind.b), 0.7f);
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// The trunk through the chips: shaded at both sides, lightest left of its middle.
void drawTrunkInChips(BitmapContext& ctx, Point base, const QPainterPath& notches, double trunk,
                      const QColor& trunkColor) {
    const QRectF stem(base.x - trunk / 2, base.y - 12, trunk, 14);
    const QColor rgb = trunkColor.toRgb();
    const QColor shade =
        QColor::fromRgbF(rgb.redF() * 0.55f, rgb.greenF() * 0.55f, rgb.blueF() * 0.55f, 1.0f);
    ctx.save();
    ctx.clip(notches);
    ctx.clipToRect(stem);
    const double mid = stem.center().y();
    ctx.drawLinearGradient({{0, shade}, {0.4, trunkColor}, {1, shade}}, {stem.left(), mid},
                           {stem.right(), mid});
    ctx.restore();
}

void drawRoots(BitmapContext& ctx, const PotKind& kind, Point base, const PotWear& wear) {
    // Without roots the layer would stay empty: the cuts clear only roots.
    if (wear.roots.isEmpty()) return;
    ctx.beginTransparencyLayer();
    // The roots' shadow falls on the pot only.
    ctx.save();
    ctx.clip(kind.path(base));
    ctx.setFillColor(QColor::fromRgbF(0, 0, 0, 0.28f));
    ctx.fill(QTransform::fromTranslate(wear.shadowOffset.x(), wear.shadowOffset.y()).map(wear.roots));
    ctx.restore();

    ctx.save();
    ctx.setFillColor(rootFillColor());
    ctx.fill(wear.roots);
    ctx.setFillColor(rootLightColor());
    ctx.fill(wear.rootLights);
    ctx.setStrokeColor(rootEdgeColor());
    ctx.setLineWidth(0.5);
    ctx.setLineJoin(LineJoin::round);
    ctx.stroke(wear.roots);
    ctx.restore();

    if (!wear.rootStarts.empty()) {
        ctx.save();
        ctx.clip(wear.roots);
        const QColor dark = withAlpha(crackCoreColor(), 0.65);
        const QColor clear = withAlpha(crackCoreColor(), 0);
        for (const RootStart& start : wear.rootStarts)
            ctx.drawRadialGradient({{0, dark}, {1, clear}}, start.p, 0, start.p, start.r);
        ctx.restore();
    }

    // Where a root dives into the soil behind the rim its start is hidden, as the rim would hide it.
    ctx.save();
    ctx.setBlendMode(BlendMode::clear);
    ctx.fill(wear.rootCuts);
    ctx.restore();
    ctx.endTransparencyLayer();
}

}  // namespace

void fillCracks(BitmapContext& ctx, const PotKind& kind, const QPainterPath& cracks,
                const QPainterPath& cores, const QPainterPath& lips, QPointF lipOffset) {
    ctx.setFillColor(lipColor(kind));
    ctx.fill(QTransform::fromTranslate(lipOffset.x(), lipOffset.y()).map(lips));
    ctx.setFillColor(kind.crackFill());
    ctx.fill(cracks);
    ctx.setFillColor(kind.crackCore());
    ctx.fill(cores);
}

void drawPotWear(BitmapContext& ctx, const PotKind& kind, Point base, const PotWear& wear,
                 const WearDrawing& how) {
    ctx.save();
    ctx.clip(kind.path(base));
    fillCracks(ctx, kind, wear.cracks, wear.crackCores, wear.crackLips, wear.lipOffset);
    ctx.restore();

    if (!wear.notches.isEmpty()) {
        ctx.save();
        if (how.hole) {
            ctx.setFillColor(*how.hole);
        } else {
            ctx.setBlendMode(BlendMode::clear);
        }
        ctx.fill(wear.notches);
        ctx.restore();
        if (how.trunk > 0) drawTrunkInChips(ctx, base, wear.notches, how.trunk, how.trunkColor);
    }

    drawRoots(ctx, kind, base, wear);
}

}  // namespace verdany
