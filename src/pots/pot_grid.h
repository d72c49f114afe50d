#pragma once

#include <cmath>

#include "core/rect.h"
#include "platform/bitmap_context.h"

namespace verdany {

// A pixel raster over a rectangle of pot space (y up): pixel column j has its centre at
// x = minX + (j + 0.5) / sx, buffer row i (row 0 at the top) at y = minY + (h - i - 0.5) / sy.
struct PotGrid {
    double minX = 0;
    double minY = 0;
    double sx = 1;  // pixels per point
    double sy = 1;
    int w = 0;
    int h = 0;

    // The raster over `rect` at `scale` pixels per point, rounded up to whole pixels.
    static PotGrid over(const Rect& rect, double scale) {
        return {rect.minX(),
                rect.minY(),
                scale,
                scale,
                static_cast<int>(std::ceil(scale * rect.width)),
                static_cast<int>(std::ceil(scale * rect.height))};
    }

    double columnX(int j) const { return minX + (j + 0.5) / sx; }
    double rowY(int i) const { return minY + (h - i - 0.5) / sy; }

    // Makes drawing in `ctx` happen in the grid's own coordinates.
    void apply(BitmapContext& ctx) const {
        ctx.scale(sx, sy);
        ctx.translate(-minX, -minY);
    }
};

}  // namespace verdany
