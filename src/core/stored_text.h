#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/stored_form.h"

// The stored JSON text of a model written straight from its structs, byte for byte what the JSON
// writer prints for `encode()`: keys in ascending order, no spaces, reals as the writer's shortest text
// that reads back to the same double, `null` for a real that is not finite. No tree is built.
namespace verdany::stored_text {

// The JSON writer's text of a real: its Grisu2 digits, with ".0" on a whole number, or `null`.
void writeReal(std::string& out, double x);

// Texts of reals that were written lately, by the bits of the real they came from, for a writer whose
// texts cost much more to make than a lookup that misses the caches (a rounded real's). A fixed table
// per thread; a new real takes the place of the one that shared its slot.
class RealTexts {
public:
    // Appends the text kept for `key`, or makes it with `make(buffer)`, which returns its end.
    template <class Make>
    void write(std::string& out, uint64_t key, Make&& make) {
        Slot& slot = slotOf(key);
        if (slot.key == key && slot.length > 0) {
            out.append(slot.text, slot.length);
            return;
        }
        char buffer[64];
        const char* end = make(buffer);
        const auto length = static_cast<size_t>(end - buffer);
        out.append(buffer, length);
        if (length <= sizeof slot.text) {
            slot.key = key;
            slot.length = static_cast<uint8_t>(length);
            std::copy(buffer, buffer + length, slot.text);
        }
    }

private:
    struct Slot {
        uint64_t key = 0;
        uint8_t length = 0;
        char text[23];
    };
    static constexpr int kSlotBits = 17;

    Slot& slotOf(uint64_t key) {
        if (!slots_) slots_ = std::make_unique<Slot[]>(size_t{1} << kSlotBits);
        return slots_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
    }

    std::unique_ptr<Slot[]> slots_;
};
void writeInteger(std::string& out, int64_t x);
void writeUnsigned(std::string& out, uint64_t x);
// A string escaped as the JSON writer escapes it; throws the writer's own error on invalid UTF-8.
void writeString(std::string& out, std::string_view text);
void writeKey(std::string& out, const char* key);

// Whether two models have the same stored text, found without writing it: reals compare by their bits,
// since each double has a text of its own, and every real that is not finite prints as null.
bool sameText(const GrowthModel& a, const GrowthModel& b);

// Two reals with the same stored text: the same bits, or both not finite (null).
inline bool sameReal(double a, double b) {
    const bool finiteA = std::isfinite(a), finiteB = std::isfinite(b);
    if (!finiteA || !finiteB) return !finiteA && !finiteB;
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Compares stored values as their texts would: `same` stays true while every pair given has the same
// text. A visitor of `Stored<T>::members` over two values.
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

// Reals written exactly.
struct ExactReals {
    static void write(std::string& out, double x) { writeReal(out, x); }
};

// Writes stored values; every real goes through `Reals::write`, which may round it first.
template <class Reals>
class Writer {
public:
    // `first`: no member of the record being written comes before.
    explicit Writer(std::string& out, bool first = true) : out_(out), first_(first) {}

    template <class T>
    void value(const T& x) {
        if constexpr (std::is_same_v<T, double>) {
            Reals::write(out_, x);
        } else if constexpr (std::is_same_v<T, bool>) {
            out_ += x ? "true" : "false";
        } else if constexpr (std::is_same_v<T, uint64_t>) {
            writeUnsigned(out_, x);
        } else if constexpr (std::is_enum_v<T>) {
            writeInteger(out_, static_cast<int64_t>(x));
        } else if constexpr (std::is_integral_v<T>) {
            writeInteger(out_, static_cast<int64_t>(x));
        } else if constexpr (std::is_same_v<T, std::string>) {
            writeString(out_, x);
        } else if constexpr (std::is_same_v<T, Point>) {
            out_ += '[';
            value(x.x);
            out_ += ',';
            value(x.y);
            out_ += ']';
        } else if constexpr (std::is_same_v<T, Vec3>) {
            out_ += '[';
            value(x.x);
            out_ += ',';
            value(x.y);
            out_ += ',';
            value(x.z);
            out_ += ']';
        } else if constexpr (StoredRecord<T>) {
            out_ += '{';
            first_ = true;
            Stored<T>::members(*this, x);
            out_ += '}';
            first_ = false;
        } else {
            // A list: the node list or a vector.
            out_ += '[';
            bool first = true;
            for (const auto& element : x) {
                if (!first) out_ += ',';
                first = false;
                value(element);
            }
            out_ += ']';
        }
    }

    // A member of the record being written.
    template <size_t N, class T>
    void operator()(const char (&key)[N], const T& x) {
        if constexpr (requires { x.has_value(); }) {
            if (!x) return;
            member(key);
            value(*x);
        } else {
            member(key);
            value(x);
        }
    }
    template <size_t N>
    void unlessZero(const char (&key)[N], double x) {
        if (x != 0) (*this)(key, x);
    }
    // A member whose value `write` appends itself.
    template <size_t N, class Write>
    void custom(const char (&key)[N], Write&& write) {
        member(key);
        write();
    }

private:
    // `,"key":`, its length known from the literal.
    template <size_t N>
    void member(const char (&key)[N]) {
        char text[N + 3];
        size_t at = 0;
        if (!first_) text[at++] = ',';
        first_ = false;
        text[at++] = '"';
        for (size_t i = 0; i + 1 < N; ++i) text[at++] = key[i];
        text[at++] = '"';
        text[at++] = ':';
        out_.append(text, at);
    }

    std::string& out_;
    bool first_;
};

}  // namespace verdany::stored_text
