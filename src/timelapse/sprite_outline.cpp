/*
 * Turns a tool picture into a sprite with a contrasting border that can be laid over a film frame.
 * The picture is drawn twice as a flat silhouette, dark and light, and the two are then stacked in
 * a larger square canvas. A failed canvas at either stage ends the work with no image.
 */
#include "timelapse/sprite_outline.h"

#include <cmath>
#include <numbers>

#include <QPainter>

#include "render/srgb_context.h"

namespace verdany {

std::optional<QImage> tinted(const ToolPicture& picture, const QColor& color, double width, double height) {
    // Rounded up so that a fraction of a pixel is not cut off: a width of 20.3 gets 21 pixels.
    const int w = std::max(1, static_cast<int>(std::ceil(width)));
    const int h = std::max(1, static_cast<int>(std::ceil(height)));
    auto ctx = sRGBContext(w, h, false);
    if (!ctx || picture.width <= 0 || picture.height <= 0) return std::nullopt;
    ctx->scale(width / picture.width, height / picture.height);
    picture.draw(*ctx);
    QImage image = ctx->makeImage();
    QPainter painter(&image);
    // Paints over what is already drawn in proportion to its alpha, so clear pixels stay clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(0, 0, w, h), color);
    return image;
}

std::optional<QImage> outlinedImage(const ToolPicture& picture, double scale, bool mirrored, double angle) {
    const double w = picture.width * scale;
    const double h = picture.height * scale;
    const auto dark = tinted(picture, QColor::fromRgbF(0.08f, 0.08f, 0.08f, 0.9f), w, h);
    const auto light = tinted(picture, Qt::white, w, h);
    if (!dark || !light) return std::nullopt;
    // The diagonal is the longest extent at any angle, and the rest leaves room for outline and
    // shadow: 30 by 40 at scale 1 gives 12 + 50 = 62.
    const double sideLength = std::ceil(12 * scale + std::sqrt(w * w + h * h));
    // Written as a negated range so that NaN fails too, before the conversion to int.
    if (!(sideLength >= 1 && sideLength < 16384)) return std::nullopt;
    const int side = static_cast<int>(sideLength);
    auto ctx = sRGBContext(side, side, false);
    if (!ctx) return std::nullopt;
    ctx->setHighQualityImages(true);
    ctx->translate(side / 2.0, side / 2.0);
    ctx->setShadow(Shadow{.offset = QPointF(scale, -2 * scale),
                          .blur = 2.5 * scale,
                          .color = QColor::fromRgbF(0, 0, 0, 0.35f)});
    // The layer gives the stacked copies one shadow together instead of one each.
    ctx->beginTransparencyLayer();
    if (mirrored) ctx->scale(-1, 1);
    ctx->rotate(angle);
    for (int k = 0; k < 12; ++k) {
        const double a = k * std::numbers::pi / 6;
        const double r = 1.6 * scale;
        ctx->drawImage(QRectF(r * std::cos(a) - w / 2, r * std::sin(a) - h / 2, w, h), *dark);
    }
    ctx->drawImage(QRectF(-w / 2, -h / 2, w, h), *light);
    ctx->endTransparencyLayer();
    return ctx->makeImage();
}

}  // namespace verdany
