#include "panels/place_beside.h"

#include <algorithm>

namespace verdany {

Rect placeBeside(const Rect& palette, Size size, double y, const Rect& visible) {
    double x = palette.minX() - 6 - size.width;
    if (x < visible.minX() + 8) x = palette.maxX() + 6;
    const double low = visible.minY() + 8;
    const double high = std::max(low, visible.maxY() - 8 - size.height);
    return {x, std::clamp(y, low, high), size.width, size.height};
}

}  // namespace verdany
