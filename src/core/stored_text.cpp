#include "core/stored_text.h"

#include <bit>
#include <charconv>

#include <nlohmann/json.hpp>

namespace verdany::stored_text {

void writeReal(std::string& out, double x) {
    if (!std::isfinite(x)) {
        out += "null";
        return;
    }
    thread_local RealTexts texts;
    // The JSON writer's own conversion, so that every real reads as the writer prints it.
    texts.write(out, std::bit_cast<uint64_t>(x),
                [x](char* buffer) { return nlohmann::detail::to_chars(buffer, buffer + 64, x); });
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

namespace {

bool sameReal(double a, double b) {
    const bool finiteA = std::isfinite(a), finiteB = std::isfinite(b);
    if (!finiteA || !finiteB) return !finiteA && !finiteB;
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

class SameText {
public:
    template <class T>
    void value(const T& a, const T& b) {
        if (!same) return;
        if constexpr (std::is_same_v<T, double>) {
            same = sameReal(a, b);
        } else if constexpr (std::is_same_v<T, Point>) {
            same = sameReal(a.x, b.x) && sameReal(a.y, b.y);
        } else if constexpr (std::is_same_v<T, Vec3>) {
            same = sameReal(a.x, b.x) && sameReal(a.y, b.y) && sameReal(a.z, b.z);
        } else if constexpr (StoredRecord<T>) {
            Stored<T>::members(*this, a, b);
        } else if constexpr (std::is_same_v<T, NodeList>) {
            if (a.size() != b.size()) {
                same = false;
                return;
            }
            for (size_t i = 0; i < a.size() && same; ++i) {
                // A chunk both lists share holds the same nodes.
                if (i % NodeList::chunkSize == 0 && NodeList::sameChunk(a, b, i / NodeList::chunkSize)) {
                    i += NodeList::chunkSize - 1;
                    continue;
                }
                value(a[i], b[i]);
            }
        } else if constexpr (requires {
                                 a.size();
                                 a[0];
                             } &&
                             !std::is_same_v<T, std::string>) {
            if (a.size() != b.size()) {
                same = false;
                return;
            }
            for (size_t i = 0; i < a.size() && same; ++i) value(a[i], b[i]);
        } else {
            same = a == b;
        }
    }

    template <class T>
    void operator()(const char*, const T& a, const T& b) {
        if (!same) return;
        if constexpr (requires { a.has_value(); }) {
            if (a.has_value() != b.has_value()) {
                same = false;
            } else if (a) {
                value(*a, *b);
            }
        } else {
            value(a, b);
        }
    }
    void unlessZero(const char*, double a, double b) {
        if (!same) return;
        if ((a != 0) != (b != 0)) {
            same = false;
        } else if (a != 0) {
            same = sameReal(a, b);
        }
    }

    bool same = true;
};

}  // namespace

bool sameText(const GrowthModel& a, const GrowthModel& b) {
    SameText compare;
    compare.value(a, b);
    return compare.same;
}

}  // namespace verdany::stored_text
