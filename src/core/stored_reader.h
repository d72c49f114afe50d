#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/stored_form.h"

namespace verdany {

// Reads the stored JSON form straight into the structs, as this program writes it: keys in ascending
// order, no spaces, reals with a fraction or an exponent, integers in range, strings without escapes.
// Any other text, well-formed JSON or not, throws `Unusual` before anything is claimed about it, so
// that the caller can read that text with the general JSON reader, its rules and its errors instead.
// What this reader takes, the general reader takes too, and to the same values.
class StoredReader {
public:
    class Unusual : public std::exception {
    public:
        const char* what() const noexcept override { return "testo JSON non nella forma consueta"; }
    };

    explicit StoredReader(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(p_ + text.size()) {}

    [[noreturn]] static void unusual() { throw Unusual(); }

    // One stored value of type T: a record, a list, a point, a vector, an optional's value or a scalar.
    template <class T>
    void value(T& x) {
        if constexpr (std::is_same_v<T, double>) {
            x = real();
        } else if constexpr (std::is_same_v<T, bool>) {
            x = boolean();
        } else if constexpr (std::is_same_v<T, uint64_t>) {
            x = unsignedInteger();
        } else if constexpr (std::is_same_v<T, int64_t>) {
            x = integer();
        } else if constexpr (std::is_same_v<T, int8_t>) {
            const int64_t wide = integer();
            if (wide < INT8_MIN || wide > INT8_MAX) unusual();
            x = static_cast<int8_t>(wide);
        } else if constexpr (std::is_same_v<T, IvyNode::Mode>) {
            const int64_t mode = integer();
            if (mode < 0 || mode > 4) unusual();
            x = static_cast<IvyNode::Mode>(mode);
        } else if constexpr (std::is_same_v<T, std::string>) {
            string(x);
        } else if constexpr (std::is_same_v<T, Point>) {
            expect('[');
            x.x = real();
            expect(',');
            x.y = real();
            expect(']');
        } else if constexpr (std::is_same_v<T, Vec3>) {
            expect('[');
            x.x = real();
            expect(',');
            x.y = real();
            expect(',');
            x.z = real();
            expect(']');
        } else if constexpr (StoredRecord<T>) {
            record(x);
        } else {
            // A list: the node list or a vector.
            x.clear();
            expect('[');
            if (take(']')) return;
            do {
                value(x.emplace_back());
            } while (take(','));
            expect(']');
        }
    }

    // A member of the record being read: read when its key is next, absent otherwise. The key is
    // compared at its known length.
    template <size_t N, class T>
    void operator()(const char (&key)[N], T& x) {
        if (!pending_ || *pending_ != std::string_view(key, N - 1)) {
            if constexpr (requires { x.reset(); }) {
                x.reset();
                return;
            } else {
                unusual();
            }
        }
        pending_.reset();
        if constexpr (requires { x.reset(); }) {
            value(x.emplace());
        } else {
            value(x);
        }
        if (take(',')) pending_ = readKey();
    }
    template <size_t N>
    void unlessZero(const char (&key)[N], double& x) {
        if (!pending_ || *pending_ != std::string_view(key, N - 1)) {
            x = 0;
            return;
        }
        (*this)(key, x);
    }

    // The members of a record; a key the record does not have, or one out of order, is unusual.
    template <class T>
    void record(T& x) {
        expect('{');
        const bool empty = take('}');
        pending_.reset();
        if (!empty) pending_ = readKey();
        Stored<T>::members(*this, x);
        if (pending_) unusual();
        if (!empty) expect('}');
    }

    // The lexical pieces, for the readers of history records and deltas.
    char peek() const { return p_ < end_ ? *p_ : '\0'; }
    bool take(char c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    void expect(char c) {
        if (!take(c)) unusual();
    }
    // Takes the literal `text` when it stands at the read position, compared at its known length.
    template <size_t N>
    bool take(const char (&text)[N]) {
        if (static_cast<size_t>(end_ - p_) < N - 1 || std::memcmp(p_, text, N - 1) != 0) return false;
        p_ += N - 1;
        return true;
    }
    // A quoted key and its colon.
    std::string_view readKey();
    double real();
    int64_t integer();
    uint64_t unsignedInteger();
    bool boolean();
    void string(std::string& out);
    // Steps over one JSON value of any kind; what it steps over is not checked.
    void skipValue();
    // An integer key as the JSON writer writes one, `std::to_string` of it; anything else is unusual.
    static int64_t decimalKey(std::string_view key);
    // Nothing may follow.
    void finish() const {
        if (p_ != end_) unusual();
    }
    size_t offset() const { return static_cast<size_t>(p_ - begin_); }
    void seek(size_t offset) { p_ = begin_ + offset; }

private:
    // The number token at the read position, scanned once: its end, whether it has a fraction or an
    // exponent, and its digits as an integer with the power of ten that scales them, where they fit.
    struct Number {
        const char* end = nullptr;
        bool real = false;
        bool negative = false;
        // Whether `digits` and `power` hold the token: at most 19 digits and a modest exponent.
        bool fits = true;
        uint64_t digits = 0;
        int64_t power = 0;
    };
    Number number() const;

    const char* begin_;
    const char* p_;
    const char* end_;
    std::optional<std::string_view> pending_;  // the key read ahead in the record being read
};

}  // namespace verdany
