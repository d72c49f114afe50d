/*
 * Translates between the gift service's JSON and status codes and the program's own values. The
 * decoders share one pattern: parse without exceptions, verify the shape, then convert, so that a
 * body of the wrong shape gives no value instead of a partial one. The remaining functions build a
 * request body, test a code before it goes into a path, and choose the text for a send's answer,
 * for which decodeRefusal can supply the refusal.
 */
#include "gifts/gift_wire.h"

#include <nlohmann/json.hpp>

namespace verdany {
namespace {

std::optional<nlohmann::json> parsed(std::string_view body) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // turned into none below.
    nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

// A required text; false when missing or of another type.
bool required(const nlohmann::json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// An optional text: missing or null is no value; false for a value of another type.
bool optional(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
    // On a missing or null key, out is left as it was, which is empty for the fresh Gift that
    // decodePending passes.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<std::vector<Gift>> decodePending(std::string_view body) {
    const std::optional<nlohmann::json> json = parsed(body);
    if (!json || !json->is_object()) return std::nullopt;
    const auto list = json->find("regali");
    if (list == json->end() || !list->is_array()) return std::nullopt;
    std::vector<Gift> gifts;
    for (const nlohmann::json& item : *list) {
        Gift gift;
        // One bad gift rejects the whole answer, including the gifts already decoded. An empty
        // list is valid and gives an empty vector.
        if (!item.is_object() || !required(item, "codice", gift.codice) ||
            !required(item, "tipo", gift.tipo) || !optional(item, "da", gift.da) ||
            !optional(item, "messaggio", gift.messaggio) || !optional(item, "nome", gift.nome) ||
            !optional(item, "specie", gift.specie) || !optional(item, "data", gift.data)) {
            return std::nullopt;
        }
        gifts.push_back(std::move(gift));
    }
    return gifts;
}

std::optional<std::string> decodeRefusal(std::string_view body) {
    const std::optional<nlohmann::json> json = parsed(body);
    if (!json || !json->is_object()) return std::nullopt;
    // All values are tested, not just the one wanted: {"errore":"email","x":1} gives none. This
    // also ensures that the conversion to a string below cannot meet another type.
    for (const auto& [key, value] : json->items()) {
        if (!value.is_string()) return std::nullopt;
    }
    const auto it = json->find("errore");
    if (it == json->end()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::vector<std::string>> decodeClosed(std::string_view body) {
    const std::optional<nlohmann::json> json = parsed(body);
    if (!json || !json->is_object()) return std::nullopt;
    // Checking each list and its items first means the final conversion to a vector of strings
    // cannot throw on a wrong type.
    for (const auto& [key, value] : json->items()) {
        if (!value.is_array()) return std::nullopt;
        for (const nlohmann::json& item : value) {
            if (!item.is_string()) return std::nullopt;
        }
    }
    const auto it = json->find("chiuse");
    if (it == json->end()) return std::nullopt;
    return it->get<std::vector<std::string>>();
}

std::string copiesBody(const std::vector<std::string>& ids) {
    // A pair starting with a string makes the library build an object, not an array. No ids gives
    // {"piante":[]}. Ids must be valid UTF-8, or dump throws.
    return nlohmann::json{{"piante", ids}}.dump();
}

bool giftCodeAccepted(std::string_view code) {
    // Both ends are included: 10 and 64 characters pass, 9 and 65 do not.
    if (code.size() < 10 || code.size() > 64) return false;
    for (const char c : code) {
        // Explicit ranges keep the test independent of the locale and leave out "/", "." and "%",
        // which could change the meaning of a path.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> sendOutcome(int64_t status, const std::optional<std::string>& refusal) {
    // Only exactly 200 counts as success; any status without a case, such as 201 or 500, gets the
    // connection text.
    switch (status) {
        case 200:
            return std::nullopt;
        case 400:
            // An absent refusal equals neither text, so it falls through to the general message
            // for 400.
            if (refusal == "email") return "Questo indirizzo email non sembra giusto.";
            if (refusal == "messaggio") return messageRule;
            return "Il servizio non ha accettato la pianta. Riprova; se succede di nuovo, scrivi al supporto "
                   "di Verdany.";
        case 409:
            return "Questa pianta non si può regalare: ha già un regalo in attesa, o non risulta tua.";
        case 413:
            return "La pianta è troppo grande per essere regalata (più di 64 MB).";
        case 429:
            return "Hai già fatto 4 regali nelle ultime 24 ore: riprova domani.";
        default:
            return "Non riesco a raggiungere Verdany: controlla la connessione e riprova. La pianta resta "
                   "tua.";
    }
}

}  // namespace verdany
