#pragma once

#include <QImage>

#include "core/look.h"
#include "core/point.h"
#include "platform/bitmap_context.h"
#include "render/sprite.h"

namespace verdany {

// The mask of a drawing: white where it is opaque, in the picture's orientation.
QImage spriteMask(const QImage& image);

// A sprite from a drawing on a transparent context: the mask from its alpha, the picture the drawing
// over an opaque ground of `ground`.
Sprite finishSprite(BitmapContext& drawing, const RGB& ground, Point base, Point tip);

}  // namespace verdany
