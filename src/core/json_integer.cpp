/*
 * Narrows JSON numbers to int64 without wrapping or rounding, giving none where the value does not
 * fit.
 */
#include "core/json_integer.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace verdany {

std::optional<int64_t> jsonInteger(const nlohmann::json& value) {
    // Comes first because `is_number_integer` is also true for unsigned values, which need the
    // range check.
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    return std::nullopt;
}

std::optional<int64_t> jsonWholeNumber(const nlohmann::json& value) {
    if (!value.is_number_float()) return jsonInteger(value);
    const double d = value.get<double>();
    // The upper bound is exclusive since a double cannot hold 2^63 - 1; -2^63 is exact and
    // allowed.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -0x1.0p63 || d >= 0x1.0p63) return std::nullopt;
    return static_cast<int64_t>(d);
}

}  // namespace verdany
