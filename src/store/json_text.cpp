#include "store/json_text.h"

#include <string>

namespace verdany::json_text {

nlohmann::json parse(std::string_view text) {
    if (!jsonWithinDepth(text))
        throw HistoryDelta::Corrupt("JSON annidato oltre " + std::to_string(maxDepth) + " livelli");
    return nlohmann::json::parse(text.begin(), text.end());
}

}  // namespace verdany::json_text
