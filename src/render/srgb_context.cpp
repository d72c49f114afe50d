/*
 * Shares one sRGB colour space, built at first use, and turns an invalid bitmap context into a
 * null pointer that callers can test.
 */
#include "render/srgb_context.h"

namespace verdany {

const QColorSpace& sRGBSpace() {
    static const QColorSpace space(QColorSpace::SRgb);
    return space;
}

std::unique_ptr<BitmapContext> sRGBContext(int width, int height, bool opaque, uchar* data,
                                           qsizetype bytesPerRow) {
    auto ctx = std::make_unique<BitmapContext>(width, height, opaque, data, bytesPerRow);
    if (!ctx->isValid()) return nullptr;
    return ctx;
}

}  // namespace verdany
