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

// The first query item `item` of a "verdany" link to exactly `host`; the empty text without one.
std::optional<std::string> linkValue(const std::string& link, const char* host, const char* item) {
    // The scheme as written, since QUrl folds it to lower case too.
    if (!link.starts_with("verdany:")) return std::nullopt;
    const QUrl url(QString::fromStdString(link));
    if (!url.isValid() || url.host() != QLatin1String(host) || writtenHost(link) != host) {
        return std::nullopt;
    }
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QLatin1String(item))) return std::string();
    return query.queryItemValue(QLatin1String(item), QUrl::FullyDecoded).toStdString();
}

}  // namespace

std::optional<std::string> giftLinkCode(const std::string& link) {
    return linkValue(link, "gift", "c");
}

std::optional<std::string> accountLinkToken(const std::string& link) {
    return linkValue(link, "account", "t");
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
