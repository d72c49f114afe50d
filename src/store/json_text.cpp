#include "store/json_text.h"

#include <string>


namespace verdany::json_text {

namespace {

// The deepest nesting of brackets outside strings, stopping as soon as it passes `limit`.
int nesting(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) deepest = depth;
                if (deepest > limit) return deepest;
                break;
            case ']':
            case '}': --depth; break;
            default: break;
        }
    }
    return deepest;
}

}  // namespace

nlohmann::json parse(std::string_view text) {
    if (nesting(text, maxDepth) > maxDepth)
        throw HistoryDelta::Corrupt("JSON annidato oltre " + std::to_string(maxDepth) + " livelli");
    return nlohmann::json::parse(text.begin(), text.end());
}

}  // namespace verdany::json_text
