/*
 * Makes random secrets, turns them into digests for storage and compares such texts. It keeps no
 * state, and a failure of the library is thrown, never returned as an empty or partial text.
 */
#include "gift/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

#include "gift/b64url.h"

namespace verdany {

std::string newSecret(size_t bytes) {
    std::vector<unsigned char> random(bytes);
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
        throw std::runtime_error("no random bytes");
    }
    // Base64url holds 6 bits in a character, so 32 bytes become 43 characters and 12 bytes become
    // 16, once any padding is cut off.
    std::string text = b64url(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()));
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

std::string secretDigest(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("no digest");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte goes first: 0xAF becomes "af".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

bool sameSecret(std::string_view a, std::string_view b) {
    // The lengths must match first, since CRYPTO_memcmp reads the same number of bytes from both.
    // It does not stop at the first difference, so its time does not tell where one lies.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace verdany
