#pragma once

#include <cmath>

namespace verdany {

// The pixel count along one side of a snapshot of `points` at `pxPerPt`, or 0 when it would be empty
// or absurdly large; checked before any conversion so that a huge or non-finite size never reaches
// an integer.
inline int snapshotSide(double points, double pxPerPt) {
    const double side = std::round(points * pxPerPt);
    if (!(side >= 1) || side > 1 << 15) return 0;
    return static_cast<int>(side);
}

}  // namespace verdany
