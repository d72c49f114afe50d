#include "store/json_text.h"

#include <cstring>
#include <string>

namespace verdany::json_text {

namespace {

// A bound on the number of values in `text`: one, plus every comma and opening bracket outside strings,
// counted until it passes `limit`. Strings are skipped with memchr, since records run to many megabytes.
size_t valueBound(std::string_view text, size_t limit) {
    const char* p = text.data();
    const char* const end = p + text.size();
    size_t values = 1;
    while (p < end && values <= limit) {
        const char c = *p++;
        if (c == ',' || c == '[' || c == '{') {
            ++values;
        } else if (c == '"') {
            // The closing quote is the first one preceded by an even run of backslashes.
            for (;;) {
                const auto* quote =
                    static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
                if (!quote) return values;
                const char* back = quote;
                while (back > p && back[-1] == '\\') --back;
                p = quote + 1;
                if ((quote - back) % 2 == 0) break;
            }
        }
    }
    return values;
}

}  // namespace

void requireWithin(std::string_view text, const Limits& limits) {
    if (limits.values != SIZE_MAX && valueBound(text, limits.values) > limits.values)
        throw HistoryDelta::Corrupt("JSON con più di " + std::to_string(limits.values) + " valori");
}

nlohmann::json parse(std::string_view text, const Limits& limits) {
    if (!jsonWithinDepth(text))
        throw HistoryDelta::Corrupt("JSON annidato oltre " + std::to_string(maxDepth) + " livelli");
    requireWithin(text, limits);
    return nlohmann::json::parse(text.begin(), text.end());
}

}  // namespace verdany::json_text
