#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace verdany {

// Turning a coordinate into a grid index. Coordinates come from models that may stand far off
// screen, and converting a double outside the range of int64_t is undefined, so every conversion
// clamps first. No grid reaches anywhere near the clamp, so a clamped index is simply outside.
inline constexpr double kCellClamp = 0x1p52;

// trunc(q) as an index, or nothing for a value that is not a number.
inline std::optional<int64_t> truncCell(double q) {
    if (std::isnan(q)) return std::nullopt;
    return static_cast<int64_t>(std::trunc(std::clamp(q, -kCellClamp, kCellClamp)));
}

// floor(q) as an index; a value that is not a number counts as 0.
inline int64_t floorCell(double q) {
    if (std::isnan(q)) return 0;
    return static_cast<int64_t>(std::floor(std::clamp(q, -kCellClamp, kCellClamp)));
}

// The index of `q` in a grid of `count` cells, truncating toward zero, or nothing outside.
inline std::optional<int64_t> cellWithin(double q, int64_t count) {
    if (!(q > -1.0 && q < static_cast<double>(count))) return std::nullopt;
    return static_cast<int64_t>(q);
}

}  // namespace verdany
