#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gift/answer.h"
#include "gift/gift_store.h"
#include "gift/mailer.h"

namespace verdany {

struct AccountRules {
    int64_t tokenSeconds = 900;  // how long a sign-in link works
    int mailsPerHour = 5;        // sign-in mails one address may be sent in an hour
};

// The two account requests and the check of every other request's credential. An account is an address
// whose owner has shown that mail reaches them: asking for a sign-in mails a one-time link, and the
// token of that link is exchanged for a long random credential. The store keeps only digests of both.
class Accounts {
public:
    Accounts(GiftStore& store, Mailer& mailer, std::function<int64_t()> now, AccountRules rules);

    // "api/account/signin" with {"email": address, "lingua": language}: 200 {} once the mail is out,
    // 400 "email" for an address the gift panel would refuse, 429 past the hourly mails of that address,
    // 500 when the mail or the store fails.
    Answer signIn(std::string_view body);

    // "api/account/token" with {"token": token}: 200 {"credenziale": credential}, or 401 for a wrong,
    // expired or used token.
    Answer redeem(std::string_view body);

    // The account of an "Authorization" header "Verdany <credential>", or nothing.
    std::optional<std::string> authenticate(std::string_view authorization);

private:
    GiftStore& store_;
    Mailer& mailer_;
    std::function<int64_t()> now_;
    AccountRules rules_;
};

}  // namespace verdany
