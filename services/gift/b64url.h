#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verdany {

// The header form of a text as the client writes it: standard Base64 of the bytes with "+" and "/"
// replaced by "-" and "_", the trailing "=" kept.
std::string b64url(std::string_view bytes);

// The bytes of a header form, with or without its "=" padding; nothing when `text` holds a sign outside
// the alphabet, padding in the middle, a length no encoding has, or bits left over past the last byte.
std::optional<std::string> b64urlDecoded(std::string_view text);

}  // namespace verdany
