#pragma once

#include <string>
#include <string_view>

namespace verdany {

// Whether a trimmed e-mail address passes the gift panel's own check: split at "@" it gives exactly two
// parts, the first not empty and the second holding a ".", at most 254 characters and no white space.
// The service is stricter in one way: it also refuses control characters and the signs that a mail relay
// reads as syntax (<>()[],;:"\), since the address goes into a mail's envelope and its "To" line.
bool isAcceptedAddress(std::string_view address);

// The form under which an address names an account: ASCII letters made lower case, so that the address
// a sender types and the one its owner signed in with meet whatever their capitals.
std::string accountAddress(std::string_view address);

}  // namespace verdany
