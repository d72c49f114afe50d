#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace verdany {

// A base-10 integer as the stored files write one: an optional "+" or "-" and decimal digits, nothing
// else (no spaces, no "+-"), within 64 bits.
std::optional<int64_t> parseDecimal(std::string_view text);

}  // namespace verdany
