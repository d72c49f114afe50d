#pragma once

#include <algorithm>

namespace verdany {

// The smooth step from 0 to 1: 3t² - 2t³ of `t` held within [0, 1], level at both ends. Written as
// t·t·(3 - 2t), the order every picture and digest was made with.
inline double smoothstep(double t) {
    const double c = std::clamp(t, 0.0, 1.0);
    return c * c * (3 - 2 * c);
}

}  // namespace verdany
