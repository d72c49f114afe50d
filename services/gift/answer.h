#pragma once

#include <nlohmann/json.hpp>

namespace verdany {

// One answer of the service: a status and a JSON object, as the client decodes them. Every refusal
// carries {"errore": ...} with one of the client's words: "email", "messaggio" or "altro".
struct Answer {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
};

inline Answer refusal(int status, const char* reason = "altro") {
    return {.status = status, .body = {{"errore", reason}}};
}

}  // namespace verdany
