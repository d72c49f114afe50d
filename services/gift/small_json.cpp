/*
 * Turns a text into a JSON object, with its nesting measured before the parser runs.
 */
#include "gift/small_json.h"

#include "base/json_depth.h"

namespace verdany {

std::optional<nlohmann::json> smallJsonObject(std::string_view text) {
    constexpr int kDepth = 4;
    if (jsonNesting(text, kDepth) > kDepth) return std::nullopt;
    // The last argument makes a syntax error come back as a discarded value instead of an
    // exception.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

}  // namespace verdany
