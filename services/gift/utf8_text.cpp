/*
 * Decodes UTF-8 strictly into Unicode scalars and classifies them, so that rules on a text can
 * count characters where the bytes would mislead. Decoding comes first: the white-space and
 * control tests take one scalar from its result. Lower-casing works on the bytes directly and
 * needs no decoding.
 */
#include "gift/utf8_text.h"

namespace verdany {

std::optional<std::u32string> utf8Scalars(std::string_view text) {
    std::u32string scalars;
    scalars.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t value = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
            least = 0x10000;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes could be
        // read.
        if (i + length > text.size()) return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // Each following byte adds six bits: for C3 A8 the lead gives 3, and 3 * 64 + 0x28 is
            // 0xE8, "è".
            value = (value << 6) | (next & 0x3F);
        }
        // `least` catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
        // reach.
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
        scalars.push_back(value);
        i += length;
    }
    return scalars;
}

bool isWhiteSpaceScalar(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool isControlScalar(char32_t c) {
    const bool cc = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool cf = c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F ||
                    c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
                    (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF ||
                    (c >= 0xFFF9 && c <= 0xFFFB) || c == 0x110BD || (c >= 0x1D173 && c <= 0x1D17A) ||
                    c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
    return cc || cf;
}

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // Bytes of multi-byte characters lie outside A-Z, so valid UTF-8 stays valid and keeps its
        // length.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace verdany
