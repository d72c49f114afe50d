/*
 * Reads a link's value into the page it asks for; a value that fails a check gives the default
 * link, which asks for nothing.
 */
#include "panels/guide_link.h"

#include <charconv>
#include <cstdint>

namespace verdany {

GuideLink guideLink(const std::string& value, size_t chapters) {
    if (value == "indice") return {.kind = GuideLink::Kind::index};
    if (value.size() < 2 || value.front() != 'c') return {};
    const char* first = value.data() + 1;
    const char* last = value.data() + value.size();
    // from_chars takes no plus sign, so one is skipped here: "c+3" reads as 3, while "c+-3" keeps
    // its plus and fails.
    if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
    int64_t n = 0;
    const auto [end, error] = std::from_chars(first, last, n);
    if (error != std::errc() || end != last) return {};
    if (n < 0 || static_cast<uint64_t>(n) >= chapters) return {};
    return {.kind = GuideLink::Kind::chapter, .chapter = static_cast<size_t>(n)};
}

}  // namespace verdany
