#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace verdany {

// The value of a JSON integer when it fits a signed 64-bit number; none for anything else. The parser
// reads every integer without a sign as an unsigned one, so one above the last int64 is refused rather
// than wrapped.
std::optional<int64_t> jsonInteger(const nlohmann::json& value);

// As `jsonInteger`, and also an integral real within the int64 range: 40.0 reads as 40; 40.5, an
// infinity and 2^63 (one past the last int64) read as none.
std::optional<int64_t> jsonWholeNumber(const nlohmann::json& value);

}  // namespace verdany
