#pragma once

#include <optional>
#include <string>
#include <vector>

namespace verdany {

// The gift code of a "verdany" link: for a link whose scheme is exactly "verdany" and whose host is
// exactly "gift", with no user part, port or path, the value of its first query item "c", or the empty
// text when it has none (or that item has no value); none for every other link, which the application
// ignores.
std::optional<std::string> giftLinkCode(const std::string& link);

// The sign-in token of a "verdany://account" link, held to the same rules as a gift link: the value of
// its first query item "t", or the empty text without one; none for every other link.
std::optional<std::string> accountLinkToken(const std::string& link);

// Any link as the log may show it: without its query or fragment, which may carry a code, and cut to
// its first 160 bytes, so that no outside link can fill or forge the log.
std::string linkForLog(const std::string& link);

// A gift code as the log shows it, as the gift client logs codes: its first six characters and an
// ellipsis, so that the log keeps no code that could pick the gift up.
std::string giftCodeForLog(const std::string& code);

// The links among a start's command-line arguments (after the program): every argument that is not
// an option.
std::vector<std::string> linksInArguments(const std::vector<std::string>& arguments);

}  // namespace verdany
