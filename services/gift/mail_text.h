#pragma once

#include <cstdint>
#include <string>

#include "gift/mailer.h"

namespace verdany {

// The whole text of `mail` as a message file (RFC 5322 with MIME): "From", "To", "Subject" (encoded
// when it is not ASCII), "Date" of `unixTime` in UTC, a "Message-ID" under the sender's domain, and the
// body in 8-bit UTF-8 with CRLF line ends. The address and subject were checked before, so no line
// break can reach a header.
std::string mailText(const MailMessage& mail, const std::string& from, int64_t unixTime,
                     const std::string& messageId);

}  // namespace verdany
