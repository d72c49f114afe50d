#pragma once

#include <string>
#include <string_view>

namespace verdany {

// A new secret: 32 bytes from the operating system's random source, in Base64url without padding (43
// characters). Sign-in tokens, credentials and gift codes are made this way. Throws when the random
// source fails, since nothing may go out with a guessable secret.
std::string newSecret(size_t bytes = 32);

// The SHA-256 digest of `text` as 64 lower-case hexadecimal digits: what the store keeps of a token or a
// credential, so that a copy of the database gives no one a way in.
std::string secretDigest(std::string_view text);

// Whether two texts are equal, in time that depends only on their lengths.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace verdany
