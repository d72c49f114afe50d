/*
 * Formats in two passes, the first only measuring the length. An empty result or a formatting
 * error, reported as a negative length, gives an empty string.
 */
#include "base/c_format.h"

#include <cstdarg>
#include <cstdio>

namespace verdany {

std::string cFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the second needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        // One extra byte holds the terminator vsnprintf writes: "%d%%" with 42 measures 3, gets 4
        // bytes and is trimmed back to 3.
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}

}  // namespace verdany
