#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verdany {

// The Unicode scalars of UTF-8 `text`, or nothing when it is not well-formed UTF-8 (overlong forms,
// surrogates and values above U+10FFFF included). Texts from headers are checked this way before a rule
// counts their characters or a mail or an answer carries them.
std::optional<std::u32string> utf8Scalars(std::string_view text);

// Whether `scalar` has the Unicode White_Space property.
bool isWhiteSpaceScalar(char32_t scalar);

// Whether `scalar` is a control or format character (general categories Cc and Cf).
bool isControlScalar(char32_t scalar);

// `text` with the ASCII letters A-Z made lower case and everything else kept.
std::string asciiLower(std::string_view text);

}  // namespace verdany
