#include "core/stored_reader.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>

namespace verdany {

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the well-formed UTF-8 sequence at `p` that stands for a character from U+0080 on, or
// 0: the forms RFC 3629 allows, as the JSON reader checks them.
size_t utf8Length(const unsigned char* p, const unsigned char* end) {
    auto in = [&](size_t i, unsigned char low, unsigned char high) {
        return p + i < end && p[i] >= low && p[i] <= high;
    };
    const unsigned char c = p[0];
    if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

// The bytes a key of the form holds: printable ASCII but the quote that ends it and the backslash.
constexpr auto kKeyBytes = [] {
    std::array<bool, 256> bytes{};
    for (int c = 0x20; c < 0x7F; ++c) bytes[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return bytes;
}();

}  // namespace

std::string_view StoredReader::readKey() {
    expect('"');
    const char* start = p_;
    // One look-up a byte: the stored form has millions of keys.
    while (p_ < end_ && kKeyBytes[static_cast<unsigned char>(*p_)]) ++p_;
    // Keys of the form are plain ASCII; anything else is left to the general reader.
    if (p_ < end_ && *p_ != '"') unusual();
    const std::string_view text(start, static_cast<size_t>(p_ - start));
    expect('"');
    expect(':');
    return text;
}

// Inlined into its readers: every real of a record is one token, and a call costs about as much as the
// scan of a short one.
[[gnu::always_inline]] inline StoredReader::Number StoredReader::number() const {
    Number n;
    const char* q = p_;
    int count = 0;  // digits of the significand, leading zeros included
    auto digits = [&] {
        for (; q < end_ && digit(*q); ++q, ++count)
            n.digits = n.digits * 10 + static_cast<uint64_t>(*q - '0');
    };
    if (q < end_ && *q == '-') {
        n.negative = true;
        ++q;
    }
    if (q == end_ || !digit(*q)) unusual();
    if (*q == '0') {
        ++q;
        ++count;
    } else {
        digits();
    }
    if (q < end_ && *q == '.') {
        n.real = true;
        ++q;
        if (q == end_ || !digit(*q)) unusual();
        const int whole = count;
        digits();
        n.power = whole - count;
    }
    if (q < end_ && (*q == 'e' || *q == 'E')) {
        n.real = true;
        ++q;
        bool down = false;
        if (q < end_ && (*q == '+' || *q == '-')) down = *q++ == '-';
        if (q == end_ || !digit(*q)) unusual();
        int64_t exponent = 0;
        for (; q < end_ && digit(*q); ++q) {
            // Past this no double is within reach: the token is left to the library.
            if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
        }
        n.power += down ? -exponent : exponent;
    }
    // Twenty digits may have wrapped the sum.
    n.fits = count <= 19;
    n.end = q;
    return n;
}

namespace {

// The powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int64_t kExactPower = 22;
constexpr uint64_t kExactDigits = uint64_t{1} << 53;

}  // namespace

double StoredReader::real() {
    const Number n = number();
    // An integer where a real belongs, or `null`, is the general reader's to judge.
    if (!n.real) unusual();
    double x = 0;
    // Digits and a power of ten that a double holds exactly give the correctly rounded value in one
    // multiplication or division, the very value the library's reading gives; the stored reals are
    // nearly all of this kind, and the library's reading costs several times as much.
    if (n.fits && n.digits <= kExactDigits && n.power >= -kExactPower && n.power <= kExactPower) {
        x = static_cast<double>(n.digits);
        x = n.power < 0 ? x / kExactPowers[-n.power] : x * kExactPowers[n.power];
        x = n.negative ? -x : x;
    } else {
        const auto result = std::from_chars(p_, n.end, x);
        if (result.ec != std::errc() || result.ptr != n.end) unusual();
    }
    p_ = n.end;
    return x;
}

int64_t StoredReader::integer() {
    const Number n = number();
    if (n.real || (n.negative && n.digits == 0)) unusual();
    int64_t x = 0;
    // Eighteen digits never pass the range of the type.
    if (n.fits && n.digits < uint64_t{1000000000000000000}) {
        x = static_cast<int64_t>(n.digits);
        x = n.negative ? -x : x;
    } else {
        const auto result = std::from_chars(p_, n.end, x);
        if (result.ec != std::errc() || result.ptr != n.end) unusual();
    }
    p_ = n.end;
    return x;
}

uint64_t StoredReader::unsignedInteger() {
    const Number n = number();
    if (n.real || n.negative) unusual();
    uint64_t x = 0;
    if (n.fits) {
        x = n.digits;
    } else {
        const auto result = std::from_chars(p_, n.end, x);
        if (result.ec != std::errc() || result.ptr != n.end) unusual();
    }
    p_ = n.end;
    return x;
}

bool StoredReader::boolean() {
    const auto left = static_cast<size_t>(end_ - p_);
    if (left >= 4 && std::memcmp(p_, "true", 4) == 0) {
        p_ += 4;
        return true;
    }
    if (left >= 5 && std::memcmp(p_, "false", 5) == 0) {
        p_ += 5;
        return false;
    }
    unusual();
}

void StoredReader::string(std::string& out) {
    expect('"');
    const char* start = p_;
    while (p_ < end_ && *p_ != '"') {
        const auto c = static_cast<unsigned char>(*p_);
        if (c < 0x20 || c == '\\') unusual();
        if (c < 0x80) {
            ++p_;
            continue;
        }
        const size_t length = utf8Length(reinterpret_cast<const unsigned char*>(p_),
                                         reinterpret_cast<const unsigned char*>(end_));
        if (length == 0) unusual();
        p_ += length;
    }
    out.assign(start, static_cast<size_t>(p_ - start));
    expect('"');
}

void StoredReader::skipValue() {
    int depth = 0;
    do {
        if (p_ == end_) unusual();
        const char c = *p_;
        if (c == '"') {
            for (++p_; p_ < end_ && *p_ != '"'; ++p_)
                if (*p_ == '\\') ++p_;
            if (p_ >= end_) unusual();
            ++p_;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++p_;
        } else if (c == '}' || c == ']') {
            if (--depth < 0) unusual();
            ++p_;
        } else if (c == ',' || c == ':') {
            if (depth == 0) unusual();
            ++p_;
        } else {
            // A number or a literal runs to the next delimiter.
            while (p_ < end_ && *p_ != ',' && *p_ != '}' && *p_ != ']' && *p_ != ':') ++p_;
        }
    } while (depth > 0);
}

int64_t StoredReader::decimalKey(std::string_view key) {
    // The keys of list places and node ids are short and never negative: read digit by digit, as
    // eighteen digits never pass the range of the type.
    if (!key.empty() && key.size() <= 18 && key[0] != '-') {
        if (key.size() > 1 && key[0] == '0') unusual();
        int64_t digits = 0;
        for (const char c : key) {
            if (!digit(c)) unusual();
            digits = digits * 10 + (c - '0');
        }
        return digits;
    }
    int64_t value = 0;
    const auto result = std::from_chars(key.data(), key.data() + key.size(), value);
    if (result.ec != std::errc() || result.ptr != key.data() + key.size()) unusual();
    // The writer's text has no plus sign, no leading zero and no "-0".
    const size_t digits = key[0] == '-' ? 1 : 0;
    if (key.size() > digits + 1 && key[digits] == '0') unusual();
    if (digits == 1 && value == 0) unusual();
    return value;
}

}  // namespace verdany
