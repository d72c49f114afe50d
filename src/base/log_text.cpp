/*
 * Prepares text for log lines by rewriting bytes: escapeControls turns control and direction
 * characters into visible escapes, and homeAsTilde shortens the home folder. The UTF-8 sequences
 * of interest are matched by their lead bytes, and other bytes, malformed ones included, are
 * copied through.
 */
#include "base/log_text.h"

#include <cstdio>

namespace verdany {
namespace {

// digits is a minimum width with zero padding: 0x1b with the prefix "\x" and 2 digits gives
// "\x1b".
void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%0*x", prefix, digits, value);
    out += buffer;
}

// Joins the payload bits without checking the bytes: E2 80 AE gives 0x2000 | 0x000 | 0x2e =
// 0x202e.
unsigned threeByte(unsigned char first, char second, char third) {
    return (first & 0x0fu) << 12 | (static_cast<unsigned char>(second) & 0x3fu) << 6 |
           (static_cast<unsigned char>(third) & 0x3fu);
}

// Whether the character E2 `second` `third` breaks lines (U+2028, U+2029) or turns the direction of
// what follows (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), so that outside text could make
// a line read otherwise than it is.
bool hidden(char second, char third) {
    const unsigned c = threeByte(0xe2, second, third);
    // The masks in threeByte drop the top bits, so the malformed E2 00 2E would also come out as
    // 0x202e; both bytes must be real continuation bytes.
    if ((static_cast<unsigned char>(second) & 0xc0) != 0x80 ||
        (static_cast<unsigned char>(third) & 0xc0) != 0x80)
        return false;
    return c == 0x200e || c == 0x200f || c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string escapeControls(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (size_t i = 0; i < message.size(); ++i) {
        auto byte = static_cast<unsigned char>(message[i]);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            appendHex(out, "\\x", byte, 2);
        } else if (byte == 0xc2 && i + 1 < message.size() &&
                   static_cast<unsigned char>(message[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(message[i + 1]) <= 0x9f) {
            // After the lead byte C2 the second byte equals the code point: C2 85 is U+0085.
            appendHex(out, "\\u", static_cast<unsigned char>(message[i + 1]), 4);
            ++i;
        } else if (byte == 0xd8 && i + 1 < message.size() &&
                   static_cast<unsigned char>(message[i + 1]) == 0x9c) {
            // D8 9C is the UTF-8 form of U+061C.
            appendHex(out, "\\u", 0x061c, 4);
            ++i;
        } else if (byte == 0xe2 && i + 2 < message.size() && hidden(message[i + 1], message[i + 2])) {
            appendHex(out, "\\u", threeByte(byte, message[i + 1], message[i + 2]), 4);
            // Skips the two continuation bytes that the escape already covers.
            i += 2;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string homeAsTilde(std::string_view line, std::string_view home) {
    while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
    // An empty home would match at every position without advancing, so the loop below would never
    // end; "/" would turn each slash into a tilde.
    if (home.empty() || home == "/") return std::string(line);
    std::string out;
    size_t start = 0;
    for (size_t found; (found = line.find(home, start)) != std::string_view::npos;
         start = found + home.size()) {
        out.append(line, start, found - start);
        out += '~';
    }
    // Adds what follows the last match, or the whole line if there was none: with the home
    // "/home/u", "open /home/u/a" becomes "open ~/a".
    out.append(line, start);
    return out;
}

}  // namespace verdany
