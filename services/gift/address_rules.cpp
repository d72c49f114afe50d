/*
 * Checks and normalises address text, measuring its length in Unicode scalars but searching the
 * raw bytes for "@" and ".", which works because UTF-8 never puts an ASCII byte inside a longer
 * sequence.
 */
#include "gift/address_rules.h"

#include <algorithm>

#include "gift/utf8_text.h"

namespace verdany {

bool isAcceptedAddress(std::string_view address) {
    const auto scalars = utf8Scalars(address);
    if (!scalars || scalars->size() > 254) return false;
    const auto at = address.find('@');
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
    // The dot may stand anywhere after the "@": "a@b." passes, "a.b@c" does not.
    if (at == 0 || address.substr(at + 1).find('.') == std::string_view::npos) return false;
    const std::u32string_view syntax = U"<>()[],;:\"\\";
    return std::none_of(scalars->begin(), scalars->end(), [&](char32_t c) {
        return isWhiteSpaceScalar(c) || isControlScalar(c) || syntax.find(c) != std::u32string_view::npos;
    });
}

std::string accountAddress(std::string_view address) {
    return asciiLower(address);
}

}  // namespace verdany
