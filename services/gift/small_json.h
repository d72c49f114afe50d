#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace verdany {

// The JSON object of a small request body, or nothing when the text is not one. The service's bodies
// nest two levels; deeper text is refused before a tree is built.
std::optional<nlohmann::json> smallJsonObject(std::string_view text);

}  // namespace verdany
