#pragma once

#include <cmath>
#include <cstdint>

namespace verdany {

// `x` rounded half away from zero to a whole number of frames. Counts far beyond any film (and NaN,
// as 0) are held at ±1e15, so that no option, however odd, overflows an integer conversion.
inline int64_t roundedFrames(double x) {
    constexpr double limit = 1e15;
    if (!(x > -limit)) return std::isnan(x) ? 0 : static_cast<int64_t>(-limit);
    if (!(x < limit)) return static_cast<int64_t>(limit);
    return static_cast<int64_t>(std::round(x));
}

}  // namespace verdany
