#pragma once

#include <string>
#include <string_view>

namespace verdany {

// `message` with every control character written as an escape: "\n", "\r", "\t", "\x1b", and the
// Unicode ones (C1 controls, U+2028, U+2029, and the marks, embeddings, overrides and isolates that turn
// the direction of text, U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as "\u202e".
// Everything else stays as it is, so outside text (a plant's name, a file name) cannot split, reorder
// or forge log lines.
std::string escapeControls(std::string_view message);

// `line` with every occurrence of `home` written as "~". A home of "/" or none leaves the line alone.
std::string homeAsTilde(std::string_view line, std::string_view home);

}  // namespace verdany
