/*
 * Takes each request through the same order: parse the body, check the form of its fields, and
 * only then touch the store, so malformed input costs no store access. signIn records the digest
 * of a new token under the lowercased address, redeem trades that digest for the digest of a new
 * credential, and authenticate finds the account by the latter.
 */
#include "gift/accounts.h"

#include "base/log.h"
#include "gift/address_rules.h"
#include "gift/gift_mail.h"
#include "gift/secrets.h"
#include "gift/small_json.h"
#include "gift/wire_rules.h"

namespace verdany {
namespace {

// A missing key and a value of another type both read as empty text, so {"email": 5} is refused
// just as {} is.
std::string textAt(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Accounts::Accounts(GiftStore& store, Mailer& mailer, std::function<int64_t()> now, AccountRules rules)
    : store_(store), mailer_(mailer), now_(std::move(now)), rules_(rules) {}

Answer Accounts::signIn(std::string_view body) {
    const auto request = smallJsonObject(body);
    if (!request) return refusal(400);
    const std::string address = textAt(*request, "email");
    if (!isAcceptedAddress(address)) return refusal(400, "email");
    std::string language = textAt(*request, "lingua");
    if (!isLanguageCode(language)) language = "it";
    const std::string token = newSecret();
    const int64_t now = now_();
    const SignInRules rules{.now = now, .expires = now + rules_.tokenSeconds, .perHour = rules_.mailsPerHour};
    // The digest is recorded before the mail goes out, so that no link can arrive ahead of the
    // record redeem looks for.
    if (!store_.addSignIn(accountAddress(address), secretDigest(token), rules)) return refusal(429);
    if (!mailer_.send(signInMail(address, token, language, static_cast<int>(rules_.tokenSeconds / 60)))) {
        log("servizio regali: email di accesso non spedita");
        return refusal(500);
    }
    return {};
}

Answer Accounts::redeem(std::string_view body) {
    const auto request = smallJsonObject(body);
    if (!request) return refusal(400);
    const std::string token = textAt(*request, "token");
    if (!isSecretText(token)) return refusal(401);
    const std::string credential = newSecret();
    // The credential is made before the token is known to be good, because the store takes both
    // digests in one call; on a refusal it is dropped unused.
    if (!store_.redeemSignIn(secretDigest(token), secretDigest(credential), now_())) return refusal(401);
    return {.body = {{"credenziale", credential}}};
}

std::optional<std::string> Accounts::authenticate(std::string_view authorization) {
    constexpr std::string_view kScheme = "Verdany ";
    // The scheme is matched with its capitals and one blank; anything after that, a second blank
    // included, counts as credential text.
    if (!authorization.starts_with(kScheme)) return std::nullopt;
    const std::string_view credential = authorization.substr(kScheme.size());
    if (!isSecretText(credential)) return std::nullopt;
    return store_.accountOf(secretDigest(credential));
}

}  // namespace verdany
