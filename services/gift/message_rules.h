#pragma once

#include <string_view>

namespace verdany {

// The most Unicode scalars and line feeds a gift message may hold.
inline constexpr size_t maxMessageScalars = 300;
inline constexpr size_t maxMessageLineFeeds = 5;

// Whether a gift message passes the gift panel's check: well-formed UTF-8, at most 300 scalars and 5
// line feeds, none of "@", "#", "\" and "/", no control character but the line feed, no "www" or "http"
// in any case, and nothing shaped like a web address (a word, a dot and two or more letters, as the
// panel's pattern "[\w-]+\.[a-z]{2,}\b" without regard to case finds). The empty message passes.
bool isAcceptedMessage(std::string_view message);

}  // namespace verdany
