#pragma once

#include <optional>

#include <QImage>

#include "core/point.h"
#include "platform/bitmap_context.h"
#include "timelapse/tool_picture.h"

namespace verdany {

// The axe and the shovel, which have no symbol picture of their own, drawn from vector paths in a
// 24-unit square, y up. Films, cursors and the palette share these drawings and their hot points.
namespace ToolIcons {

inline constexpr double line = 1.6;          // stroke width in icon units
inline constexpr double shovelScale = 1.12;  // of the shovel drawing

// The blade's tip: (12, 12) + 1.12 × the tip (0, -11) turned by -45 degrees.
extern const Point shovelTip;
// The cutting edge: (13.6, 17.2) + the head point (8.4, -0.8) turned by -0.68 rad.
extern const Point axeEdge;

enum class AxeStyle { outline, solid };

// Draws the axe in icon space with the context's fill and stroke colours.
void drawAxe(BitmapContext& ctx, AxeStyle style);
// Draws the shovel in icon space; the stroked blade lets the shaft start lower.
void drawShovel(BitmapContext& ctx, bool filledBlade, double gripHalf);

// The icons as 24 × 24 pictures: the outline axe, and the shovel with a stroked blade and a grip of 3.2.
ToolPicture axePicture();
ToolPicture shovelPicture();

// Black template images of `size` × `size` pixels; none for a size under one pixel.
std::optional<QImage> axe(double size);
std::optional<QImage> shovel(double size);

}  // namespace ToolIcons

}  // namespace verdany
