#include "app/gift_link.h"

#include <algorithm>
#include <string_view>

#include <QUrl>
#include <QUrlQuery>

namespace verdany {
namespace {

constexpr std::string_view kLinkStart = "verdany://";
// The most of an outside link the log shows.
constexpr size_t kMostLoggedLink = 160;

// The first query item `item` of a "verdany" link to exactly `host`; the empty text without one.
std::optional<std::string> linkValue(const std::string& link, std::string_view host, const char* item) {
    // The scheme and the host as written, since QUrl folds both to lower case, and nothing between
    // them and the query: a user part, a port or a path would make another link that reads the same.
    if (!link.starts_with(kLinkStart)) return std::nullopt;
    const std::string_view rest = std::string_view(link).substr(kLinkStart.size());
    const size_t end = rest.find_first_of("/?#");
    if (rest.substr(0, end) != host || (end != std::string_view::npos && rest[end] == '/'))
        return std::nullopt;
    const QUrl url(QString::fromStdString(link));
    if (!url.isValid() || url.host().toStdString() != host) return std::nullopt;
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

std::string linkForLog(const std::string& link) {
    const size_t query = link.find_first_of("?#");
    size_t shown = std::min(query, link.size());
    const bool cut = shown > kMostLoggedLink;
    if (cut) {
        // Cut before a character's first byte, never inside one.
        shown = kMostLoggedLink;
        while (shown > 0 && (static_cast<unsigned char>(link[shown]) & 0xc0) == 0x80) --shown;
    }
    std::string text = link.substr(0, shown);
    if (cut) text += "…";
    if (query != std::string::npos) text += link[query] == '?' ? "?…" : "#…";
    return text;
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
