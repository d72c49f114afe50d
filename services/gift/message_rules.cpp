#include "gift/message_rules.h"

#include <algorithm>
#include <string>

#include "gift/utf8_text.h"

namespace verdany {
namespace {

// The letters that "[a-z]" matches without regard to case, the long s and the Kelvin sign included.
bool caselessLatinLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == 0x17F || c == 0x212A;
}

// "\w" of the panel's pattern: letters, marks, decimal digits and connector punctuation. Outside ASCII
// the service counts every scalar as a word character except white space, controls and the blocks of
// punctuation, symbols and emoji, which is as close as a check without Unicode tables comes.
bool wordScalar(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (isWhiteSpaceScalar(c) || isControlScalar(c)) return false;
    const bool symbol = (c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x2BFF) ||
                        (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE10 && c <= 0xFE6F) ||
                        (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
                        (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65) ||
                        (c >= 0x1F000 && c <= 0x1FAFF);
    return !symbol;
}

// Whether some dot has a word character or "-" before it and two or more letters after it that end
// at a word boundary. A run of letters followed by another word character cannot end at a boundary
// however much of it the pattern takes, so only the whole run needs looking at.
bool looksLikeAddress(const std::u32string& s) {
    for (size_t dot = 1; dot < s.size(); ++dot) {
        if (s[dot] != U'.' || !(wordScalar(s[dot - 1]) || s[dot - 1] == U'-')) continue;
        size_t end = dot + 1;
        while (end < s.size() && caselessLatinLetter(s[end])) ++end;
        if (end - dot - 1 >= 2 && (end == s.size() || !wordScalar(s[end]))) return true;
    }
    return false;
}

}  // namespace

bool isAcceptedMessage(std::string_view message) {
    const auto scalars = utf8Scalars(message);
    if (!scalars || scalars->size() > maxMessageScalars) return false;
    if (static_cast<size_t>(std::count(scalars->begin(), scalars->end(), U'\n')) > maxMessageLineFeeds) {
        return false;
    }
    const bool forbidden = std::any_of(scalars->begin(), scalars->end(), [](char32_t c) {
        return c == U'@' || c == U'#' || c == U'\\' || c == U'/' || (c != U'\n' && isControlScalar(c));
    });
    if (forbidden) return false;
    const std::string lower = asciiLower(message);
    if (lower.find("www") != std::string::npos || lower.find("http") != std::string::npos) return false;
    return !looksLikeAddress(*scalars);
}

}  // namespace verdany
