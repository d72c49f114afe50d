#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "gift/answer.h"
#include "gift/gift_store.h"
#include "gift/mailer.h"
#include "gift/package_folder.h"

namespace verdany {

struct DeskRules {
    uint64_t packageLimit = 67108864;  // 64 MiB; exactly this much passes
    int quota = 4;                     // sends per account in `quotaWindow`
    int64_t quotaWindow = 86400;
    int64_t returnAfter = giftWaitSeconds;
    size_t maxPlants = 500;  // ids in one copies check
};

// The headers of a send as they came (after the HTTP library's decoding); a header given twice makes the
// request malformed.
struct SendHeaders {
    std::optional<std::string> plant;        // "X-Verdany-Pianta"
    std::optional<std::string> to;           // "X-Verdany-A"
    std::optional<std::string> message;      // "X-Verdany-Messaggio", Base64url
    std::optional<std::string> name;         // "X-Verdany-Nome", Base64url
    std::optional<std::string> species;      // "X-Verdany-Specie"
    std::optional<std::string> language;     // "X-Verdany-Lingua"
    std::optional<std::string> contentType;  // "Content-Type"
    std::optional<uint64_t> contentLength;   // declared length, when the body is not chunked
    bool repeated = false;
};

// A send whose head passed, ready for its body.
struct SendPlan {
    GiftRecord gift;
    std::string typedRecipient;  // the address as the sender typed it, for the mail
};

// Hands each piece of a request body to the given function until it ends or the function refuses one:
// true when the whole body came.
using BodyPiece = std::function<bool(const char* data, size_t size)>;
using BodyReader = std::function<bool(const BodyPiece& piece)>;

// The gift requests of the wire protocol, each a short list of named stages over the store, the package
// folder and the mailer. Knows nothing of HTTP: the routes hand it texts and bodies and send its answers.
class GiftDesk {
public:
    GiftDesk(GiftStore& store, PackageFolder& packages, Mailer& mailer, std::function<int64_t()> now,
             DeskRules rules);

    // "api/gift/pending": 200 {"regali": [...]}.
    Answer pending(const std::string& account);

    // The stages of a send before its body: the headers' checks (400 "email", "messaggio" or "altro"),
    // the declared length (413) and the rules (409, 429). Run before any byte of the body is read.
    std::variant<SendPlan, Answer> planSend(const std::string& account, const SendHeaders& headers);

    // The stages of a send from its body on: stream it to a temporary file (413 at the byte past the
    // limit, 400 when it breaks off), put the package in place, record the gift, tell the recipient.
    // 200 {"codice": code} once the gift is recorded.
    Answer send(SendPlan plan, const BodyReader& body);

    // "api/gift/<code>/plant": the package file of a gift waiting for `account`, or the refusal.
    std::variant<std::filesystem::path, Answer> package(const std::string& account, std::string_view code);

    // "api/gift/<code>/taken": 200 {} once the gift is marked picked up, 404 when it is not for `account`.
    Answer taken(const std::string& account, std::string_view code);

    // "api/plants/check" with {"piante": [ids]}: 200 {"chiuse": [ids]}.
    Answer copies(const std::string& account, std::string_view body);

private:
    std::optional<Answer> readHead(const SendHeaders& headers, SendPlan& plan) const;
    std::optional<Answer> checkRules(const SendPlan& plan, const SendHeaders& headers);
    std::optional<Answer> receiveBody(PackageUpload& upload, const BodyReader& body) const;
    std::optional<Answer> record(PackageUpload& upload, const SendPlan& plan);
    void tellRecipient(const SendPlan& plan);
    SendRules sendRules() const;

    GiftStore& store_;
    PackageFolder& packages_;
    Mailer& mailer_;
    std::function<int64_t()> now_;
    DeskRules rules_;
};

}  // namespace verdany
