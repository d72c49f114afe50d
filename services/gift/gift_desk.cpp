/*
 * Carries a gift from the sender's request to the recipient's pickup. A send comes in two calls:
 * `planSend` judges the headers and returns a `SendPlan`, which `send` completes with a code and a
 * time while it stores the package, records the gift and mails the recipient. The private stages
 * return an empty optional to go on, or the `Answer` that ends the request. Listing, download and
 * pickup pass the same clock and `returnAfter` to the store, so they agree on who holds a gift.
 */
#include "gift/gift_desk.h"

#include <ctime>

#include "base/log.h"
#include "gift/address_rules.h"
#include "gift/b64url.h"
#include "gift/gift_mail.h"
#include "gift/message_rules.h"
#include "gift/secrets.h"
#include "gift/small_json.h"
#include "gift/utf8_text.h"
#include "gift/wire_rules.h"

namespace verdany {
namespace {

// The longest plant name the service keeps, in bytes; the application's names are far shorter.
constexpr size_t kMaxNameBytes = 256;

// Writes UTC, so 0 gives "1970-01-01T00:00:00Z". `gmtime_r` fills the caller's own struct, where
// `gmtime` would use storage shared between threads.
std::string isoDate(int64_t unixTime) {
    const std::time_t time = static_cast<std::time_t>(unixTime);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// A "ritorno" goes back to its own sender, so it carries neither sender nor message. Empty texts
// are left out rather than sent as "".
nlohmann::json wireGift(const HeldGift& held) {
    const GiftRecord& gift = held.gift;
    nlohmann::json object = {
        {"codice", gift.code}, {"tipo", giftKindName(held.kind)}, {"data", isoDate(gift.sent)}};
    if (held.kind == GiftKind::regalo) {
        object["da"] = gift.sender;
        if (!gift.message.empty()) object["messaggio"] = gift.message;
    }
    if (!gift.name.empty()) object["nome"] = gift.name;
    if (!gift.species.empty()) object["specie"] = gift.species;
    return object;
}

// Every verdict not named here lets the send go on, so a new kind of refusal needs its own line.
std::optional<Answer> verdictAnswer(SendVerdict verdict) {
    if (verdict == SendVerdict::conflict) return refusal(409);
    if (verdict == SendVerdict::tooMany) return refusal(429);
    return std::nullopt;
}

}  // namespace

// The store, the folder and the mailer are kept as references and must outlive the desk; the rules
// are copied.
GiftDesk::GiftDesk(GiftStore& store, PackageFolder& packages, Mailer& mailer, std::function<int64_t()> now,
                   DeskRules rules)
    : store_(store), packages_(packages), mailer_(mailer), now_(std::move(now)), rules_(rules) {}

// Built anew for each question to the store, because it contains the current time.
SendRules GiftDesk::sendRules() const {
    return {.now = now_(),
            .returnAfter = rules_.returnAfter,
            .quota = rules_.quota,
            .quotaWindow = rules_.quotaWindow};
}

Answer GiftDesk::pending(const std::string& account) {
    nlohmann::json gifts = nlohmann::json::array();
    for (const HeldGift& held : store_.pending(account, now_(), rules_.returnAfter))
        gifts.push_back(wireGift(held));
    return {.body = {{"regali", std::move(gifts)}}};
}

std::variant<SendPlan, Answer> GiftDesk::planSend(const std::string& account, const SendHeaders& headers) {
    SendPlan plan;
    plan.gift.sender = account;
    // The checks that need only the headers come first, so a malformed request never reaches the
    // store.
    if (auto refused = readHead(headers, plan)) return *refused;
    if (auto refused = checkRules(plan, headers)) return *refused;
    return plan;
}

Answer GiftDesk::send(SendPlan plan, const BodyReader& body) {
    auto upload = packages_.begin(rules_.packageLimit);
    if (!upload) {
        log("servizio regali: pacchetto non scrivibile");
        return refusal(500);
    }
    if (auto refused = receiveBody(*upload, body)) return *refused;
    plan.gift.code = newSecret(16);
    // The time is taken after the upload, so a slow one does not shorten the recipient's wait.
    plan.gift.sent = now_();
    if (auto refused = record(*upload, plan)) return *refused;
    tellRecipient(plan);
    return {.body = {{"codice", plan.gift.code}}};
}

// The headers' checks, in the order in which the client's texts for them matter: the address, the
// message, then everything the client never gets wrong.
std::optional<Answer> GiftDesk::readHead(const SendHeaders& headers, SendPlan& plan) const {
    // With a header given twice it is unclear which value counts, so none is looked at.
    if (headers.repeated) return refusal(400);
    if (!headers.to || !isAcceptedAddress(*headers.to)) return refusal(400, "email");
    plan.typedRecipient = *headers.to;
    plan.gift.recipient = accountAddress(*headers.to);
    // No message is fine and leaves the text empty; one that is present but cannot be decoded or
    // accepted refuses the send.
    if (headers.message) {
        const auto message = b64urlDecoded(*headers.message);
        if (!message || !isAcceptedMessage(*message)) return refusal(400, "messaggio");
        plan.gift.message = *message;
    }
    if (!headers.plant || !isPlantId(*headers.plant)) return refusal(400);
    plan.gift.plant = *headers.plant;
    if (headers.name) {
        const auto name = b64urlDecoded(*headers.name);
        // The limit counts decoded bytes, not letters: 128 times "è" is 256 bytes and fits, one
        // more does not.
        if (!name || name->size() > kMaxNameBytes || !utf8Scalars(*name)) return refusal(400);
        plan.gift.name = *name;
    }
    if (!headers.species || !isSpeciesId(*headers.species)) return refusal(400);
    plan.gift.species = *headers.species;
    // A missing or malformed language never refuses a send; it falls back to Italian.
    plan.gift.language = headers.language && isLanguageCode(*headers.language) ? *headers.language : "it";
    // The comparison is exact, so a type with parameters after it is refused too.
    if (!headers.contentType || *headers.contentType != "application/zip") return refusal(400);
    return std::nullopt;
}

std::optional<Answer> GiftDesk::checkRules(const SendPlan& plan, const SendHeaders& headers) {
    // Spares the upload when the declared length is already too big: 67108865 is refused under the
    // default limit. A chunked body declares none and is measured as it arrives, in `receiveBody`.
    if (headers.contentLength && *headers.contentLength > rules_.packageLimit) return refusal(413);
    return verdictAnswer(store_.admits(plan.gift.sender, plan.gift.plant, sendRules()));
}

std::optional<Answer> GiftDesk::receiveBody(PackageUpload& upload, const BodyReader& body) const {
    const bool whole = body([&](const char* data, size_t size) { return upload.write(data, size); });
    // `whole` is false both when the client breaks off and when `write` refuses a piece. The
    // upload's own state is therefore asked first; otherwise a package over the limit would be
    // answered 400 instead of 413.
    if (upload.tooLarge()) return refusal(413);
    if (upload.failed()) {
        log("servizio regali: pacchetto non scritto");
        return refusal(500);
    }
    if (!whole || upload.size() == 0) return refusal(400);
    return std::nullopt;
}

// The package goes into place before the gift is committed, so that a recorded gift always has its
// whole package; a kill between the two leaves only a file that the next start sweeps away.
std::optional<Answer> GiftDesk::record(PackageUpload& upload, const SendPlan& plan) {
    if (!upload.placeAt(packages_.pathOf(plan.gift.code))) {
        log("servizio regali: pacchetto non messo al suo posto");
        packages_.remove(plan.gift.code);
        return refusal(500);
    }
    try {
        // The store judges again, because the whole upload lies between this and `checkRules`, and
        // another send may have changed the outcome meanwhile. A refused gift has no record, so
        // its package goes too.
        if (auto refused = verdictAnswer(store_.addGift(plan.gift, sendRules()))) {
            packages_.remove(plan.gift.code);
            return refused;
        }
    } catch (...) {
        // An exception from the store must not leave the package behind; the caller still gets it.
        packages_.remove(plan.gift.code);
        throw;
    }
    log("servizio regali: regalo accettato (" + std::to_string(upload.size()) + " byte)");
    return std::nullopt;
}

// A mail that does not go out loses no gift: it waits all the same and the recipient's application finds
// it at its next check.
void GiftDesk::tellRecipient(const SendPlan& plan) {
    const GiftMailFacts facts{.to = plan.typedRecipient,
                              .sender = plan.gift.sender,
                              .name = plan.gift.name,
                              .message = plan.gift.message,
                              .code = plan.gift.code,
                              .language = plan.gift.language};
    if (!mailer_.send(giftMail(facts))) log("servizio regali: email del regalo non spedita");
}

std::variant<std::filesystem::path, Answer> GiftDesk::package(const std::string& account,
                                                              std::string_view code) {
    // The code's form is checked before it becomes part of a file path.
    if (!isGiftCode(code)) return refusal(400);
    if (!store_.held(std::string(code), account, now_(), rules_.returnAfter)) return refusal(404);
    return packages_.pathOf(std::string(code));
}

Answer GiftDesk::taken(const std::string& account, std::string_view code) {
    if (!isGiftCode(code)) return refusal(400);
    // The gift is marked first and its file removed afterwards: a stop in between leaves a spare
    // file, not a waiting gift without its package.
    if (!store_.take(std::string(code), account, now_(), rules_.returnAfter)) return refusal(404);
    packages_.remove(std::string(code));
    return {};
}

Answer GiftDesk::copies(const std::string& account, std::string_view body) {
    const auto request = smallJsonObject(body);
    if (!request) return refusal(400);
    const auto list = request->find("piante");
    // Exactly `maxPlants` ids pass, and so does an empty list.
    if (list == request->end() || !list->is_array() || list->size() > rules_.maxPlants) return refusal(400);
    std::vector<std::string> plants;
    for (const auto& id : *list) {
        // One bad id refuses the whole list, before the store is asked anything.
        if (!id.is_string() || !isPlantId(id.get_ref<const std::string&>())) return refusal(400);
        plants.push_back(id.get<std::string>());
    }
    nlohmann::json closed = nlohmann::json::array();
    for (const std::string& id : store_.closedAmong(account, plants)) closed.push_back(id);
    return {.body = {{"chiuse", std::move(closed)}}};
}

}  // namespace verdany
