#pragma once

#include <string>
#include <string_view>

namespace verdany {

// The header form of a text: its UTF-8 bytes in standard Base64 without line breaks, with "+" written as
// "-" and "/" as "_"; the trailing "=" signs stay, as the service decodes them.
std::string b64url(std::string_view text);

}  // namespace verdany
