/*
 * Encodes a text as padded Base64 in the URL alphabet, three bytes to four characters, with the
 * last one or two bytes handled apart.
 */
#include "gifts/verdany_gifts.h"

#include <cstdint>

namespace verdany {

std::string VerdanyGifts::b64url(std::string_view text) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= text.size(); i += 3) {
        // The casts to uint8_t keep bytes from 0x80 up from being sign-extended over their
        // neighbours. "Man" gives "TWFu".
        const uint32_t bits = static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(text[i + 1])) << 8 |
                              static_cast<uint8_t>(text[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(bits >> shift) & 63];
    }
    const size_t rest = text.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits and "=" fills the group: "M" gives "TQ==", "Ma" gives
        // "TWE=".
        uint32_t bits = static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << 16;
        if (rest == 2) bits |= static_cast<uint32_t>(static_cast<uint8_t>(text[i + 1])) << 8;
        out += alphabet[(bits >> 18) & 63];
        out += alphabet[(bits >> 12) & 63];
        out += rest == 2 ? alphabet[(bits >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace verdany
