#include "store/json_text.h"

#include <array>
#include <cstring>
#include <string>

namespace verdany::json_text {

namespace {

// What the nesting scan stops at outside strings.
enum : unsigned char { kOther, kOpen, kClose, kQuote, kComma };

constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    classes['['] = classes['{'] = kOpen;
    classes[']'] = classes['}'] = kClose;
    classes['"'] = kQuote;
    classes[','] = kComma;
    return classes;
}();

struct Shape {
    int deepest = 0;
    size_t values = 1;  // at most this many values
};

// The deepest nesting of brackets outside strings and a bound on the number of values, stopping as soon
// as either passes its limit. It runs over every byte of files of a megabyte or more, so strings are
// skipped with memchr.
Shape shape(std::string_view text, int depthLimit, size_t valueLimit) {
    const char* p = text.data();
    const char* const end = p + text.size();
    int depth = 0;
    Shape s;
    while (p < end) {
        switch (kClasses[static_cast<unsigned char>(*p)]) {
            case kOther:
                ++p;
                break;
            case kOpen:
                if (++depth > s.deepest && (s.deepest = depth) > depthLimit) return s;
                if (++s.values > valueLimit) return s;
                ++p;
                break;
            case kClose:
                --depth;
                ++p;
                break;
            case kComma:
                if (++s.values > valueLimit) return s;
                ++p;
                break;
            case kQuote:
                // The closing quote is the first one preceded by an even run of backslashes.
                for (++p;;) {
                    const auto* quote =
                        static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
                    if (!quote) return s;
                    const char* back = quote;
                    while (back > p && back[-1] == '\\') --back;
                    p = quote + 1;
                    if ((quote - back) % 2 == 0) break;
                }
                break;
        }
    }
    return s;
}

}  // namespace

nlohmann::json parse(std::string_view text, const Limits& limits) {
    const Shape s = shape(text, maxDepth, limits.values);
    if (s.deepest > maxDepth)
        throw HistoryDelta::Corrupt("JSON annidato oltre " + std::to_string(maxDepth) + " livelli");
    if (s.values > limits.values)
        throw HistoryDelta::Corrupt("JSON con più di " + std::to_string(limits.values) + " valori");
    return nlohmann::json::parse(text.begin(), text.end());
}

}  // namespace verdany::json_text
