#include "base/log_text.h"

#include <cstdio>

namespace verdany {
namespace {

void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%0*x", prefix, digits, value);
    out += buffer;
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
            appendHex(out, "\\u", static_cast<unsigned char>(message[i + 1]), 4);
            ++i;
        } else if (byte == 0xe2 && i + 2 < message.size() &&
                   static_cast<unsigned char>(message[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(message[i + 2]) == 0xa8 ||
                    static_cast<unsigned char>(message[i + 2]) == 0xa9)) {
            appendHex(out, "\\u", 0x2000u | (static_cast<unsigned char>(message[i + 2]) - 0x80u), 4);
            i += 2;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string homeAsTilde(std::string_view line, std::string_view home) {
    while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
    if (home.empty() || home == "/") return std::string(line);
    std::string out;
    size_t start = 0;
    for (size_t found; (found = line.find(home, start)) != std::string_view::npos;
         start = found + home.size()) {
        out.append(line, start, found - start);
        out += '~';
    }
    out.append(line, start);
    return out;
}

}  // namespace verdany
