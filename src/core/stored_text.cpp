#include "core/stored_text.h"

#include <charconv>

#include <nlohmann/json.hpp>

namespace verdany::stored_text {

void writeReal(std::string& out, double x) {
    if (!std::isfinite(x)) {
        out += "null";
        return;
    }
    // The JSON writer's own conversion, so that every real reads as the writer prints it. Made afresh
    // each time: a whole model's reals are mostly new to any table of texts small enough to keep, and
    // looking one up missed the caches for longer than the conversion takes.
    char buffer[64];
    out.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, x));
}

void writeInteger(std::string& out, int64_t x) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

void writeUnsigned(std::string& out, uint64_t x) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

void writeString(std::string& out, std::string_view text) {
    bool plain = true;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    // Escapes and UTF-8 are the JSON writer's business: its rules and its error on invalid UTF-8.
    out += nlohmann::json(std::string(text)).dump();
}

void writeKey(std::string& out, const char* key) {
    out += '"';
    out += key;
    out += "\":";
}

bool sameText(const GrowthModel& a, const GrowthModel& b) {
    SameText compare;
    compare.value(a, b);
    return compare.same;
}

}  // namespace verdany::stored_text
