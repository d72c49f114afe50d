#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_depth.h"
#include "store/history_delta.h"

namespace verdany::json_text {

// The one nesting limit of stored JSON. A delta takes about two JSON levels per level of the tree it
// changes, so the limit leaves room for the deepest delta that `HistoryDelta::apply` accepts.
inline constexpr int maxDepth = maxJSONDepth;
static_assert(maxDepth >= 2 * HistoryDelta::maxDepth + 8);

// Parses JSON read from a file. Text nested deeper than `maxDepth` is refused with
// `HistoryDelta::Corrupt` before a tree is built, since copying, comparing and writing trees recurse;
// syntax errors throw the parser's own `nlohmann::json::parse_error`.
nlohmann::json parse(std::string_view text);

}  // namespace verdany::json_text
