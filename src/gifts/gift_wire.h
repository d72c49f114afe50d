#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verdany {

// One gift waiting for the user, as the service describes it.
struct Gift {
    std::string codice;
    std::string tipo;  // "regalo" from another user, "ritorno" for one of the user's own coming back
    std::optional<std::string> da;
    std::optional<std::string> messaggio;
    std::optional<std::string> nome;
    std::optional<std::string> specie;
    std::optional<std::string> data;
};

// The answer of the pending request: the gifts under "regali", in order; none when the body is not a
// JSON object with that list, or when any gift lacks a required text or has a value of another type
// (a missing or null optional is no value; other keys are ignored).
std::optional<std::vector<Gift>> decodePending(std::string_view body);

// The value under "errore" of an object whose values are all texts; none for any other body.
std::optional<std::string> decodeRefusal(std::string_view body);

// The list under "chiuse" of an object whose values are all lists of texts; none for any other body
// or a missing key.
std::optional<std::vector<std::string>> decodeClosed(std::string_view body);

// The body of the copies request: {"piante": [ids]}.
std::string copiesBody(const std::vector<std::string>& ids);

// Whether a gift code may be part of a request path: 10 to 64 of letters, digits, "_" and "-".
bool giftCodeAccepted(std::string_view code);

// The localization key of what the user reads after a send's answer: none for a plant the service
// accepted (200), else the text for the status and the refusal's "errore".
std::optional<std::string> sendOutcome(int64_t status, const std::optional<std::string>& refusal);

// The message rule, the text shown for any message the service or the panel refuses.
inline constexpr const char* messageRule =
    "Il messaggio può avere al massimo 300 caratteri e 6 righe, senza link o indirizzi web (come "
    "esempio.it) e senza i segni @ # \\ /.";

}  // namespace verdany
