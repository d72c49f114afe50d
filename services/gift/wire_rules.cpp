/*
 * Decides by length and alphabet alone whether a text from outside has the form of an id, code or
 * credential; whether it exists is for the caller to find out. Each public check is one call of
 * allOf() with its own bounds.
 */
#include "gift/wire_rules.h"

namespace verdany {
namespace {

bool lowerOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool base64urlChar(char c) {
    return lowerOrDigit(c) || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

template <typename Accept>
bool allOf(std::string_view text, size_t least, size_t most, Accept accept) {
    // Both bounds are inclusive, and a `least` of at least 1 is what refuses an empty text.
    if (text.size() < least || text.size() > most) return false;
    for (char c : text) {
        if (!accept(c)) return false;
    }
    return true;
}

}  // namespace

bool isPlantId(std::string_view text) {
    return allOf(text, 1, 64, lowerOrDigit);
}

bool isGiftCode(std::string_view text) {
    return allOf(text, 10, 64, base64urlChar);
}

bool isSpeciesId(std::string_view text) {
    return allOf(text, 1, 64, [](char c) { return lowerOrDigit(c) || c == '_' || c == '-'; });
}

bool isLanguageCode(std::string_view text) {
    return allOf(text, 1, 16, [](char c) { return lowerOrDigit(c) || (c >= 'A' && c <= 'Z') || c == '-'; });
}

bool isSecretText(std::string_view text) {
    return allOf(text, 43, 43, base64urlChar);
}

}  // namespace verdany
