/*
 * Measures JSON nesting in one pass without recursion or allocation, using a byte table to spot
 * brackets and quotes. It does not validate: bracket kinds are not matched, and surplus closers
 * merely take the depth below zero.
 */
#include "base/json_depth.h"

#include <array>
#include <cstring>

namespace verdany {

namespace {

// What the nesting scan stops at outside strings.
enum : unsigned char { kOther, kOpen, kClose, kQuote };

constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    classes['['] = classes['{'] = kOpen;
    classes[']'] = classes['}'] = kClose;
    classes['"'] = kQuote;
    return classes;
}();

}  // namespace

int jsonNesting(std::string_view text, int limit) {
    const char* p = text.data();
    const char* const end = p + text.size();
    int depth = 0, deepest = 0;
    while (p < end) {
        // The cast matters where char is signed, since bytes from 0x80 up would otherwise give a
        // negative index.
        switch (kClasses[static_cast<unsigned char>(*p)]) {
            case kOther:
                ++p;
                break;
            case kOpen:
                // deepest is updated before the comparison, so "[[[" with a limit of 2 returns 3
                // at the third bracket.
                if (++depth > deepest && (deepest = depth) > limit) return deepest;
                ++p;
                break;
            case kClose:
                --depth;
                ++p;
                break;
            case kQuote:
                // Strings are skipped with memchr: the closing quote is the first one preceded by an
                // even run of backslashes.
                for (++p;;) {
                    const auto* quote =
                        static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
                    // An unterminated string runs to the end of the text, so no bracket can
                    // follow.
                    if (!quote) return deepest;
                    const char* back = quote;
                    while (back > p && back[-1] == '\\') --back;
                    p = quote + 1;
                    // One backslash escapes the quote and the search goes on behind it; two are an
                    // escaped backslash, so the quote closes the string.
                    if ((quote - back) % 2 == 0) break;
                }
                break;
        }
    }
    return deepest;
}

}  // namespace verdany
