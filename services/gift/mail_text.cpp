/*
 * Assembles a complete mail as one string: header lines, an empty line, then the body, with CRLF
 * ending the lines. The subject, date and body each pass through a helper that puts them in the
 * form a mail needs. The time and the message id come from the caller, so equal arguments give
 * equal text.
 */
#include "gift/mail_text.h"

#include <ctime>

#include "gift/b64url.h"

namespace verdany {
namespace {

std::string encodedWord(const std::string& text) {
    // The bytes are read as unsigned so that those of a multi-byte character compare as 0x80 or
    // more, not as negative numbers. One such byte, or one control character, puts the whole text
    // into the encoded form.
    for (unsigned char c : text) {
        if (c >= 0x80 || c < 0x20) {
            // RFC 2047 wants standard Base64, so the header form's two signs go back.
            std::string base64 = b64url(text);
            for (char& d : base64) {
                if (d == '-') d = '+';
                if (d == '_') d = '/';
            }
            return "=?UTF-8?B?" + base64 + "?=";
        }
    }
    return text;
}

std::string withCrlf(const std::string& body) {
    std::string out;
    out.reserve(body.size() + body.size() / 40);
    for (char c : body) {
        // Every CR is dropped and one is put before each LF, so "a\r\nb\n" and "a\nb\n" both
        // become "a\r\nb\r\n".
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string rfc5322Date(int64_t unixTime) {
    const std::time_t time = static_cast<std::time_t>(unixTime);
    std::tm utc{};
    gmtime_r(&time, &utc);
    // The names are spelled out here because strftime takes its day and month names from the
    // locale, while the mail format wants the English ones. Time 0 gives "Thu, 1 Jan 1970 00:00:00
    // +0000".
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &utc);
    return std::string(kDays[utc.tm_wday]) + ", " + std::to_string(utc.tm_mday) + " " + kMonths[utc.tm_mon] +
           " " + std::to_string(utc.tm_year + 1900) + " " + clock + " +0000";
}

}  // namespace

std::string mailText(const MailMessage& mail, const std::string& from, int64_t unixTime,
                     const std::string& messageId) {
    const auto at = from.find('@');
    const std::string domain = at == std::string::npos ? "localhost" : from.substr(at + 1);
    std::string text;
    text += "From: Verdany <" + from + ">\r\n";
    text += "To: <" + mail.to + ">\r\n";
    text += "Subject: " + encodedWord(mail.subject) + "\r\n";
    text += "Date: " + rfc5322Date(unixTime) + "\r\n";
    text += "Message-ID: <" + messageId + "@" + domain + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=utf-8\r\n";
    text += "Content-Transfer-Encoding: 8bit\r\n";
    text += "\r\n";
    text += withCrlf(mail.body);
    // An empty body adds nothing here, as the text then already ends with the empty line after the
    // headers.
    if (!text.ends_with("\r\n")) text += "\r\n";
    return text;
}

}  // namespace verdany
