/*
 * Renders a named vector symbol in black on a transparent bitmap, sized in whole pixels and tagged
 * so that Qt lays it out in points.
 */
#include "panels/symbol_image.h"

#include <cmath>

#include "platform/bitmap_context.h"
#include "timelapse/tool_symbols.h"

namespace verdany {

QImage symbolImage(const std::string& name, double pointSize, double pixelRatio) {
    const auto picture = ToolSymbols::symbol(name, pointSize, ToolSymbols::Weight::regular);
    if (!picture) return {};
    // Rounded up so no edge is cut: 15.2 points at ratio 2 need 31 pixels.
    const int w = std::max(1, static_cast<int>(std::ceil(picture->width * pixelRatio)));
    const int h = std::max(1, static_cast<int>(std::ceil(picture->height * pixelRatio)));
    BitmapContext ctx(w, h, false);
    // A failed bitmap gives the same null image as an unknown name.
    if (!ctx.isValid()) return {};
    ctx.scale(pixelRatio, pixelRatio);
    ctx.setFillColor(Qt::black);
    ctx.setStrokeColor(Qt::black);
    picture->draw(ctx);
    QImage image = ctx.makeImage();
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

}  // namespace verdany
