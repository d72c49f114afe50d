#pragma once

#include <string>

#include "gift/mailer.h"

namespace verdany {

// What the mail to a gift's recipient tells.
struct GiftMailFacts {
    std::string to;
    std::string sender;   // the sender's account address
    std::string name;     // the plant's name, maybe empty
    std::string message;  // the sender's message, maybe empty
    std::string code;
    std::string language;  // the sender's application language; "en..." gives English, anything else Italian
};

// The mail that tells the recipient a plant waits, with the link "verdany://gift?c=<code>".
MailMessage giftMail(const GiftMailFacts& facts);

// The mail with the one-time sign-in link "verdany://account?t=<token>", valid `minutes`.
MailMessage signInMail(const std::string& to, const std::string& token, const std::string& language,
                       int minutes);

}  // namespace verdany
