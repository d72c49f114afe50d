/*
 * Draws a layer and its sublayers by recursion, at one time for the whole tree. `paintLayer`
 * applies the transform and opacity and skips what is hidden or outside the dirty rectangle. It
 * then draws straight into the painter, or through a picture when there is a mask or a shadow,
 * since both need the finished alpha of the whole subtree. Either way `paintContent` draws the
 * layer's own parts and calls `paintLayer` for the sublayers. An empty dirty rectangle means no
 * limit.
 */
#include "platform/layer_painting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "platform/gaussian_blur.h"
#include "platform/layer.h"

namespace verdany {
namespace {

// Offscreen pictures are capped at this many pixels a side, whatever a transform asks for.
constexpr int kMaxOffscreen = 8192;

Qt::PenCapStyle penCap(LineCap cap) {
    switch (cap) {
        case LineCap::butt:
            return Qt::FlatCap;
        case LineCap::round:
            return Qt::RoundCap;
        case LineCap::square:
            return Qt::SquareCap;
    }
    return Qt::FlatCap;
}

Qt::PenJoinStyle penJoin(LineJoin join) {
    switch (join) {
        case LineJoin::miter:
            return Qt::MiterJoin;
        case LineJoin::round:
            return Qt::RoundJoin;
        case LineJoin::bevel:
            return Qt::BevelJoin;
    }
    return Qt::MiterJoin;
}

void paintShape(QPainter& painter, const LayerShape& shape) {
    if (shape.path.isEmpty()) return;
    QPainterPath path = shape.path;
    path.setFillRule(shape.evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    if (shape.fill) painter.fillPath(path, *shape.fill);
    // The width check also guards the dash lengths below, which are divided by it.
    if (!shape.stroke || !(shape.lineWidth > 0)) return;
    QPen pen(*shape.stroke, shape.lineWidth, Qt::SolidLine, penCap(shape.cap), penJoin(shape.join));
    // A miter of up to ten line widths, as path strokes have by default; Qt counts from the join point.
    pen.setMiterLimit(5);
    if (!shape.dash.empty()) {
        // Qt measures dashes in line widths, and needs an even number of them.
        QList<qreal> pattern;
        // An odd list is gone through twice, so dashes and gaps keep alternating as if it
        // repeated: {3} at width 2 becomes {1.5, 1.5}.
        for (int pass = 0; pass < (shape.dash.size() % 2 ? 2 : 1); ++pass)
            for (double length : shape.dash) pattern.append(std::max(length, 0.0) / shape.lineWidth);
        pen.setDashPattern(pattern);
        pen.setDashOffset(shape.dashPhase / shape.lineWidth);
    }
    painter.strokePath(path, pen);
}

void paintOwn(QPainter& painter, const Layer& layer, double time) {
    const QRectF& b = layer.bounds();
    QPainterPath rounded;
    // An empty `rounded` stands for square corners in the checks below.
    if (layer.cornerRadius() > 0) rounded.addRoundedRect(b, layer.cornerRadius(), layer.cornerRadius());
    const QColor background = layer.presentedBackground(time);
    if (background.alpha() > 0) {
        if (rounded.isEmpty()) {
            painter.fillRect(b, background);
        } else {
            painter.fillPath(rounded, background);
        }
    }
    if (!layer.contents().isNull() && !b.isEmpty()) {
        painter.save();
        // The background follows the corner radius in any case, the picture only when the layer
        // masks to its bounds. The shape is drawn after the restore and is not cut.
        if (layer.masksToBounds() && !rounded.isEmpty()) painter.setClipPath(rounded, Qt::IntersectClip);
        // The picture's first row is its top, which in y-up points is the bounds' top.
        painter.translate(b.x(), b.y() + b.height());
        painter.scale(1, -1);
        painter.drawImage(QRectF(0, 0, b.width(), b.height()), layer.contents());
        painter.restore();
    }
    if (layer.shape()) paintShape(painter, *layer.shape());
}

void paintContent(QPainter& painter, const Layer& layer, const LayerPaint& paint) {
    paintOwn(painter, layer, paint.time);
    if (layer.sublayers().empty()) return;
    painter.save();
    if (layer.masksToBounds()) {
        QPainterPath clip;
        if (layer.cornerRadius() > 0) {
            clip.addRoundedRect(layer.bounds(), layer.cornerRadius(), layer.cornerRadius());
        } else {
            clip.addRect(layer.bounds());
        }
        // Intersecting keeps the clips of the superlayers in force; the restore at the end lifts
        // only this one.
        painter.setClipPath(clip, Qt::IntersectClip);
    }
    std::vector<const Layer*> order;
    for (const auto& sublayer : layer.sublayers()) order.push_back(sublayer.get());
    // The sort is stable, so sublayers of equal z position stay in their order in the tree.
    std::stable_sort(order.begin(), order.end(),
                     [](const Layer* a, const Layer* b) { return a->zPosition() < b->zPosition(); });
    for (const Layer* sublayer : order) paintLayer(painter, *sublayer, paint);
    painter.restore();
}

// The alpha of `content` blurred by `sigma` pixels, in the shadow's colour at its opacity.
QImage shadowPicture(const QImage& content, const LayerShadow& shadow, double sigma) {
    const int w = content.width();
    const int h = content.height();
    std::vector<float> alpha(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(content.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = qAlpha(row[x]) / 255.0f;
    }
    if (sigma > 0.05) gaussianBlur(alpha, w, h, sigma);
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    const QColor c = shadow.color.toRgb();
    const double strength = std::clamp(shadow.opacity, 0.0, 1.0) * c.alphaF();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double a = std::clamp(alpha[static_cast<size_t>(y) * w + x] * strength, 0.0, 1.0);
            // The format is premultiplied, so each colour channel carries the alpha too: opaque
            // red at opacity 0.5 over a blurred alpha of 0.5 gives `a` 0.25, stored as red 64 and
            // alpha 64.
            row[x] = qRgba(static_cast<int>(std::lround(c.redF() * a * 255)),
                           static_cast<int>(std::lround(c.greenF() * a * 255)),
                           static_cast<int>(std::lround(c.blueF() * a * 255)),
                           static_cast<int>(std::lround(a * 255)));
        }
    }
    return picture;
}

// The layer drawn into a picture of device pixels, cut by its mask, and put down over its shadow.
void paintOffscreen(QPainter& painter, const Layer& layer, const LayerPaint& paint, const QRectF& painted) {
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The painter's world transform leaves out the device pixel ratio, so it is added here to work
    // in real pixels.
    const QTransform world = painter.worldTransform() * QTransform::fromScale(dpr, dpr);
    QRect area = world.mapRect(painted).toAlignedRect();
    // The root of the area's growth gives one scale for an uneven transform: 2 across and 8 up
    // count as 4. A radius of 3 at scale 2 then blurs with a sigma of 3.
    const double scale = std::sqrt(std::abs(world.determinant()));
    const double sigma = layer.shadow().opacity > 0 ? layer.shadow().radius * scale / 2 : 0;
    if (!paint.dirty.isEmpty()) {
        // Pixels a little outside the dirty rectangle still blur into it, so they are drawn as
        // well; a sigma of 3 adds 11 pixels on each side.
        const double reach = 3 * sigma + 2;
        const QRectF dirty(paint.dirty.x() * dpr, paint.dirty.y() * dpr, paint.dirty.width() * dpr,
                           paint.dirty.height() * dpr);
        area &= dirty.adjusted(-reach, -reach, reach, reach).toAlignedRect();
    }
    if (area.isEmpty() || area.width() > kMaxOffscreen || area.height() > kMaxOffscreen) return;

    // Moves the corner of `area` to the picture's (0, 0), so one device pixel matches one picture
    // pixel.
    const QTransform toPicture = world * QTransform::fromTranslate(-area.x(), -area.y());
    QImage content(area.size(), QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    {
        // The inner block ends this painter before `content` is read for the shadow and drawn.
        QPainter offscreen(&content);
        offscreen.setRenderHints(painter.renderHints());
        offscreen.setTransform(toPicture);
        // No dirty rectangle goes along: it is in the view's points, which do not fit this
        // picture, and `area` has already been cut by it.
        paintContent(offscreen, layer, {.time = paint.time});
        if (layer.mask()) {
            QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            QPainter maskPainter(&mask);
            maskPainter.setRenderHints(painter.renderHints());
            maskPainter.setTransform(toPicture);
            // Going through `paintLayer` places the mask by its own position and transform within
            // this layer's points, and applies its opacity.
            paintLayer(maskPainter, *layer.mask(), {.time = paint.time});
            maskPainter.end();
            offscreen.resetTransform();
            // Keeps the content in proportion to the mask's alpha and ignores the mask's colours:
            // 0.8 under 0.5 leaves 0.4. Both pictures share the same pixels, hence the reset
            // transform.
            offscreen.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            offscreen.drawImage(0, 0, mask);
        }
    }

    painter.save();
    // The pictures already hold the transform, so only the way from pixels to points is left:
    // pixel 30 at a ratio of 2 is point 15. The painter's opacity and clip stay.
    painter.resetTransform();
    const QRectF target(area.x() / dpr, area.y() / dpr, area.width() / dpr, area.height() / dpr);
    if (layer.shadow().opacity > 0) {
        // Subtracting the mapped origin leaves a pure direction without the translation, so the
        // shadow turns and scales with the layer. An offset of (0, -3) in an upright layer at
        // ratio 2 gives (0, 6) pixels, or 3 points down.
        const QPointF shift = world.map(layer.shadow().offset) - world.map(QPointF(0, 0));
        painter.drawImage(target.translated(shift / dpr), shadowPicture(content, layer.shadow(), sigma));
    }
    painter.drawImage(target, content);
    painter.restore();
}

}  // namespace

void paintLayer(QPainter& painter, const Layer& layer, const LayerPaint& paint) {
    if (layer.hidden()) return;
    const double opacity = layer.presentedOpacity(paint.time);
    // Negated so that a NaN opacity draws nothing, as zero or less does.
    if (!(opacity > 0)) return;
    painter.save();
    // Combined with the transform already set, so the painter now takes the layer's own points,
    // which `paintedRect` and the drawing below use.
    painter.setTransform(layer.toSuperlayer(paint.time).toQTransform(), true);
    const QRectF painted = layer.paintedRect(paint.time);
    const bool seen =
        !painted.isEmpty() &&
        (paint.dirty.isEmpty() || painter.worldTransform().mapRect(painted).intersects(paint.dirty));
    if (seen) {
        // Opacities multiply down the tree: 0.5 inside 0.5 shows at 0.25. The painter of an
        // offscreen picture starts at full opacity, so there this value counts once, when the
        // picture is put down.
        painter.setOpacity(painter.opacity() * std::min(opacity, 1.0));
        if (layer.mask() || layer.shadow().opacity > 0) {
            paintOffscreen(painter, layer, paint, painted);
        } else {
            paintContent(painter, layer, paint);
        }
    }
    painter.restore();
}

}  // namespace verdany
