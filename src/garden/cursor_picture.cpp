/*
 * Builds the tool cursors as lists of pictures with hot spots. `shearsCursors` and `drawnCursors`
 * call `outlined` once per shrink, then work out the hot spot for that same shrink, so the drawing
 * transform and the hot spot formulas must change together. Drawing has y up from the picture's
 * centre, while hot spots have y down from its top-left corner.
 */
#include "garden/cursor_picture.h"

#include <cmath>
#include <numbers>

#include <QPixmap>

#include "render/srgb_context.h"
#include "timelapse/sprite_outline.h"
#include "timelapse/tool_icons.h"
#include "timelapse/tool_symbols.h"

namespace verdany {
namespace {

constexpr double kIconSize = 28;
constexpr double kUnit = kIconSize / 24;  // points per icon unit
constexpr double kShearsAngle = 0.6;

// A 24-unit icon drawn into a box of the cursor's icon size.
ToolPicture iconAtCursorSize(const ToolPicture& icon) {
    // The closure holds its own copy of the icon, since the returned picture may outlive the
    // argument.
    return {.width = kIconSize, .height = kIconSize, .draw = [icon](BitmapContext& ctx) {
                ctx.save();
                ctx.scale(kIconSize / icon.width, kIconSize / icon.height);
                icon.draw(ctx);
                ctx.restore();
            }};
}

}  // namespace

QSizeF CursorPicture::size() const {
    // An image 76 pixels wide with a ratio of 2 measures 38 points.
    const double r = image.devicePixelRatio();
    return {image.width() / r, image.height() / r};
}

QCursor CursorPicture::cursor() const {
    // The cursor reads a hot spot in points of a picture that carries its pixel density.
    return QCursor(QPixmap::fromImage(image), static_cast<int>(std::lround(hot.x())),
                   static_cast<int>(std::lround(hot.y())));
}

std::optional<QImage> outlined(const ToolPicture& picture, bool mirrored, double angle, double shrink,
                               double scale) {
    const double w = picture.width;
    const double h = picture.height;
    const auto dark = tinted(picture, QColor::fromRgbF(0.08f, 0.08f, 0.08f, 0.9f), w * scale, h * scale);
    const auto light = tinted(picture, Qt::white, w * scale, h * scale);
    if (!dark || !light) return std::nullopt;
    // The 10 extra points leave 5 on each side for the rim and the shadow: 28 points at scale 2
    // make (28 + 10) × 2 = 76 pixels.
    const int pw = static_cast<int>(std::ceil((w + 10) * scale));
    const int ph = static_cast<int>(std::ceil((h + 10) * scale));
    auto ctx = sRGBContext(pw, ph, false);
    if (!ctx) return std::nullopt;
    ctx->setHighQualityImages(true);
    ctx->scale(scale, scale);
    // With the origin at the centre, the steps below act about it. They reach the drawn points in
    // reverse order: shrunk first, then turned, then mirrored.
    ctx->translate((w + 10) / 2, (h + 10) / 2);
    if (mirrored) ctx->scale(-1, 1);
    ctx->rotate(angle);
    ctx->scale(shrink, shrink);
    ctx->setShadow(Shadow{.offset = QPointF(1 * scale, -2 * scale),
                          .blur = 2.5 * scale,
                          .color = QColor::fromRgbF(0, 0, 0, 0.35f)});
    // One layer, so that the shadow falls once under the whole rimmed symbol.
    ctx->beginTransparencyLayer();
    // Twelve dark copies, 30 degrees apart on a circle of radius 1.6, merge into the rim. The
    // white copy must come last to cover their middle. The radius shrinks with the symbol.
    for (int k = 0; k < 12; ++k) {
        const double a = k * std::numbers::pi / 6;
        ctx->drawImage(QRectF(1.6 * std::cos(a) - w / 2, 1.6 * std::sin(a) - h / 2, w, h), *dark);
    }
    ctx->drawImage(QRectF(-w / 2, -h / 2, w, h), *light);
    ctx->endTransparencyLayer();
    QImage image = ctx->makeImage();
    image.setDevicePixelRatio(scale);
    return image;
}

std::vector<CursorPicture> shearsCursors(double scale) {
    std::vector<CursorPicture> frames;
    const std::optional<ToolPicture> scissors =
        ToolSymbols::symbol("scissors", 22, ToolSymbols::Weight::semibold);
    // Without the symbol the frames show nothing, hot at their centre.
    const ToolPicture picture = scissors.value_or(ToolPicture{.width = 22, .height = 22, .draw = {}});
    const double w = scissors ? scissors->width : 0;
    for (const double s : {1.0, 0.94, 0.88}) {
        CursorPicture frame;
        if (picture.draw) {
            if (std::optional<QImage> image = outlined(picture, true, kShearsAngle, s, scale))
                frame.image = std::move(*image);
        }
        // An empty picture of the size `outlined` would have given keeps `size` and the hot spot
        // formula valid when drawing failed.
        if (frame.image.isNull()) {
            frame.image = QImage(static_cast<int>(std::ceil((picture.width + 10) * scale)),
                                 static_cast<int>(std::ceil((picture.height + 10) * scale)),
                                 QImage::Format_RGBA8888_Premultiplied);
            frame.image.fill(Qt::transparent);
            frame.image.setDevicePixelRatio(scale);
        }
        const QSizeF size = frame.size();
        // This follows a point 0.28 of the width right of the symbol's centre through shrink, turn
        // and mirror. For a width of 22 and s = 1 it lands about 5.1 points left of the centre and
        // 3.5 above it.
        frame.hot = {size.width() / 2 - 0.28 * s * w * std::cos(kShearsAngle),
                     size.height() / 2 - 0.28 * s * w * std::sin(kShearsAngle)};
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<CursorPicture> drawnCursors(Point hot, const ToolPicture& icon, double scale) {
    const ToolPicture drawn = iconAtCursorSize(icon);
    std::vector<CursorPicture> frames;
    for (const double s : {1.0, 0.94}) {
        CursorPicture frame;
        if (std::optional<QImage> image = outlined(drawn, false, 0, s, scale))
            frame.image = std::move(*image);
        // A null image would measure zero, so the nominal 38 points are used to place the hot
        // spot.
        const QSizeF size = frame.image.isNull() ? QSizeF(kIconSize + 10, kIconSize + 10) : frame.size();
        // The icon's centre is at 12, 12. A hot point at 18, 6 lies 6 units right and 6 below,
        // which at s = 1 is 7 points each way: 26, 26 in a 38-point picture. The minus sign in the
        // second line turns y up into y down.
        frame.hot = {size.width() / 2 + s * (hot.x - 12) * kUnit,
                     size.height() / 2 - s * (hot.y - 12) * kUnit};
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<CursorPicture> sawCursors(double scale) {
    return drawnCursors(ToolIcons::axeEdge, ToolIcons::axePicture(), scale);
}

std::vector<CursorPicture> repotCursors(double scale) {
    return drawnCursors(ToolIcons::shovelTip, ToolIcons::shovelPicture(), scale);
}

}  // namespace verdany
