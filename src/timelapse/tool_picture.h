#pragma once

#include <functional>

#include "platform/bitmap_context.h"

namespace verdany {

// A vector picture of a tool, drawn in black into a box of `width` × `height` points with the origin at
// its lower left corner, y up. It is rasterised at whatever size a sprite, ring disc or cursor needs,
// and recoloured by tinting.
struct ToolPicture {
    double width = 0;
    double height = 0;
    std::function<void(BitmapContext&)> draw;
};

}  // namespace verdany
