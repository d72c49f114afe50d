#pragma once

#include <optional>

#include <QColor>
#include <QImage>

#include "timelapse/tool_picture.h"

namespace verdany {

// `picture` rasterised into `width` × `height` (a canvas of at least 1 × 1 pixels) and recoloured with
// `color`, keeping its coverage; none when no canvas can be made.
std::optional<QImage> tinted(const ToolPicture& picture, const QColor& color, double width, double height);

// A white silhouette of `picture` at `scale` with a dark outline and one soft shadow under the whole,
// mirrored left to right when asked and turned by `angle`, centred in a square canvas with room for any
// turn; none when a canvas or tint cannot be made. Made once per sprite: the outline is twelve offset
// dark copies under the light one.
std::optional<QImage> outlinedImage(const ToolPicture& picture, double scale, bool mirrored, double angle);

}  // namespace verdany
