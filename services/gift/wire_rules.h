#pragma once

#include <string_view>

namespace verdany {

// The shapes of the values that come from outside and become part of a path or a query. Each is checked
// before anything else looks at the value, with the same patterns the application applies.

// A plant id: 1 to 64 bytes, each a lower-case ASCII letter or a digit.
bool isPlantId(std::string_view text);

// A gift code: 10 to 64 characters of A-Z, a-z, 0-9, "_" and "-" (the client's own pattern).
bool isGiftCode(std::string_view text);

// A species id as the application names its display models: 1 to 64 bytes of a-z, 0-9, "_" and "-".
bool isSpeciesId(std::string_view text);

// A language code such as "it" or "en-GB": 1 to 16 bytes of ASCII letters, digits and "-".
bool isLanguageCode(std::string_view text);

// A sign-in token or an account credential as the service issues them: exactly 43 characters of the
// Base64url alphabet (32 random bytes without padding).
bool isSecretText(std::string_view text);

}  // namespace verdany
