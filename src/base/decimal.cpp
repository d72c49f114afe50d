/*
 * Parses a whole text as one signed 64-bit integer with from_chars, refusing empty, overflowing or
 * partly numeric input.
 */
#include "base/decimal.h"

#include <charconv>

namespace verdany {

std::optional<int64_t> parseDecimal(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') {
        ++first;
        // from_chars takes a minus but no plus, so without this check "+-5" would read as -5.
        if (first != last && *first == '-') return std::nullopt;
    }
    if (first == last) return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    // Stopping early, as at the "x" of "12x", counts as failure.
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace verdany
