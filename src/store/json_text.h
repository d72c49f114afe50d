#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_depth.h"
#include "store/history_delta.h"

namespace verdany::json_text {

// The one nesting limit of stored JSON. A delta takes about two JSON levels per level of the tree it
// changes, so the limit leaves room for the deepest delta that `HistoryDelta::apply` accepts.
inline constexpr int maxDepth = maxJSONDepth;
static_assert(maxDepth >= 2 * HistoryDelta::maxDepth + 8);

// What one text may cost as a tree, checked before the tree is built.
struct Limits {
    // Values of every kind, containers included. Every value but the first of each container follows
    // a comma, so commas and opening brackets outside strings bound the count from the text alone.
    size_t values = SIZE_MAX;
};

// Throws `HistoryDelta::Corrupt` when `text` could hold more values than `limits` allow: the check
// `parse` makes, for readers that build no tree.
void requireWithin(std::string_view text, const Limits& limits);

// Parses JSON read from a file. Text nested deeper than `maxDepth`, or that could hold more values
// than `limits` allow, is refused with `HistoryDelta::Corrupt` before a tree is built, since copying,
// comparing and writing trees recurse and every value costs memory; syntax errors throw the parser's
// own `nlohmann::json::parse_error`.
nlohmann::json parse(std::string_view text, const Limits& limits = {});

}  // namespace verdany::json_text
