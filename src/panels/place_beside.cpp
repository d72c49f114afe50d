#include "panels/place_beside.h"

#include <algorithm>

namespace verdany {

Rect placeBeside(const Rect& palette, Size size, double y, const Rect& visible) {
    double x = palette.minX() - 6 - size.width;
    if (x < visible.minX() + 8) x = palette.maxX() + 6;
    // The upper bound last: a panel taller than the screen keeps its top, where its title is, on it.
    const double placedY = std::min(std::max(y, visible.minY() + 8), visible.maxY() - 8 - size.height);
    return {x, placedY, size.width, size.height};
}

}  // namespace verdany
