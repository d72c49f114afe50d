/*
 * Decides whether an address and a message may go with a gift, answering with a localization key
 * to show or with none. The checks run from cheap counts to the pattern search, and the first that
 * fails ends the work.
 */
#include "gifts/gift_rules.h"

#include <algorithm>

#include <QRegularExpression>
#include <QString>

#include "gifts/gift_wire.h"

namespace verdany {

std::optional<std::string> emailProblem(const std::string& email) {
    static const std::string problem = "Scrivi l'email di chi riceve la pianta.";
    const size_t at = email.find('@');
    if (at == std::string::npos || email.find('@', at + 1) != std::string::npos) return problem;
    if (at == 0 || email.find('.', at + 1) == std::string::npos) return problem;
    const QString text = QString::fromStdString(email);
    if (text.size() > 254) return problem;
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); })) return problem;
    return std::nullopt;
}

int64_t scalarCount(const std::string& text) {
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<uint8_t>(c) & 0xc0) != 0x80; });
}

std::optional<std::string> messageProblem(const std::string& message) {
    if (scalarCount(message) > messageScalars) return messageRule;
    // Five line feeds make six lines, the most allowed.
    if (std::count(message.begin(), message.end(), '\n') > 5) return messageRule;
    const QString text = QString::fromStdString(message);
    // Read as whole code points, so a character outside the 16-bit range is judged once and not as
    // two surrogates.
    for (const char32_t c : text.toUcs4()) {
        if (c == '@' || c == '#' || c == '\\' || c == '/') return messageRule;
        if (c != '\n' && QChar::category(c) == QChar::Other_Control) return messageRule;
    }
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("www")) || lower.contains(QLatin1String("http"))) return messageRule;
    // "ciao.come" is refused as it looks like an address, while "ciao. Come" and "3.5" pass.
    static const QRegularExpression site(
        QStringLiteral("[\\w-]+\\.[a-z]{2,}\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (site.match(text).hasMatch()) return messageRule;
    return std::nullopt;
}

}  // namespace verdany
