#pragma once

#include <string_view>

namespace verdany {

// How deeply JSON read from files and settings may nest. Trees are copied, compared and printed by
// recursion, so text nested deeper is refused before any tree is built: every reader of stored or
// outside JSON checks this one limit, and so no printer ever meets a deeper tree. A growth model nests
// about a dozen levels and a history delta twice as many as the tree it changes.
inline constexpr int maxJSONDepth = 520;

// The deepest nesting of arrays and objects in `text` outside its strings, counted until it passes
// `limit` (then the count so far, above `limit`). Runs over files of many megabytes, so it is a plain scan.
int jsonNesting(std::string_view text, int limit = maxJSONDepth);

// Whether `text` nests no deeper than `maxJSONDepth`.
inline bool jsonWithinDepth(std::string_view text) {
    return jsonNesting(text) <= maxJSONDepth;
}

}  // namespace verdany
