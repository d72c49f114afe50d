#include "app/gift_link.h"

#include <QUrl>
#include <QUrlQuery>

namespace verdany {
namespace {

// The host exactly as the link writes it: QUrl hands hosts back in lower case.
std::string writtenHost(const std::string& link) {
    const size_t start = link.find("://");
    if (start == std::string::npos) return {};
    std::string authority = link.substr(start + 3, link.find_first_of("/?#", start + 3) - (start + 3));
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (const size_t colon = authority.rfind(':'); colon != std::string::npos) authority.erase(colon);
    return authority;
}

}  // namespace

std::optional<std::string> giftLinkCode(const std::string& link) {
    // The scheme as written, since QUrl folds it to lower case too.
    if (!link.starts_with("verdany:")) return std::nullopt;
    const QUrl url(QString::fromStdString(link));
    if (!url.isValid() || url.host() != QLatin1String("gift") || writtenHost(link) != "gift") {
        return std::nullopt;
    }
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("c"))) return std::string();
    return query.queryItemValue(QStringLiteral("c"), QUrl::FullyDecoded).toStdString();
}

std::string giftCodeForLog(const std::string& code) {
    return QString::fromStdString(code).left(6).toStdString() + "…";
}

std::vector<std::string> linksInArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> links;
    for (const std::string& argument : arguments) {
        if (!argument.empty() && argument[0] != '-') links.push_back(argument);
    }
    return links;
}

}  // namespace verdany
