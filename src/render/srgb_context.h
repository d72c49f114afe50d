#pragma once

#include <memory>

#include <QColorSpace>
#include <QPainterPath>
#include <QTransform>

#include "platform/bitmap_context.h"

namespace verdany {

// The one colour space of all 2D drawing: sRGB, values kept as they are.
const QColorSpace& sRGBSpace();

// An 8-bit sRGB drawing context, y up: premultiplied alpha, or opaque with the fourth byte ignored. Without
// `data` the pixels are allocated. None when it cannot be made.
std::unique_ptr<BitmapContext> sRGBContext(int width, int height, bool opaque, uchar* data = nullptr,
                                           qsizetype bytesPerRow = 0);

// A copy of `path` moved by `transform`.
inline QPainterPath moved(const QPainterPath& path, const QTransform& transform) {
    return transform.map(path);
}

}  // namespace verdany
