/*
 * Judges a request by its method, path and headers alone, before its body is read. The path is
 * settled first, then the method, then the headers, and the first rule broken decides the status.
 * Nothing is kept between calls.
 */
#include "gift/request_guard.h"

#include <algorithm>
#include <string_view>

#include "gift/utf8_text.h"

namespace verdany {
namespace {

// The method of the route that `path` names, or nothing.
std::optional<std::string_view> routeMethod(std::string_view path) {
    if (path == "/api/gift/pending") return "GET";
    if (path == "/api/gift/send" || path == "/api/plants/check" || path == "/api/account/signin" ||
        path == "/api/account/token") {
        return "POST";
    }
    constexpr std::string_view kGift = "/api/gift/";
    if (!path.starts_with(kGift)) return std::nullopt;
    const std::string_view rest = path.substr(kGift.size());
    const auto slash = rest.find('/');
    // For "/api/gift/abc/plant" the rest is "abc/plant" and the tail "/plant". An empty code has
    // its slash at 0 and is no route, and a further segment stays in the tail, which then matches
    // nothing. The code itself is not checked here.
    if (slash == 0 || slash == std::string_view::npos) return std::nullopt;
    const std::string_view tail = rest.substr(slash);
    if (tail == "/plant") return "GET";
    if (tail == "/taken") return "POST";
    return std::nullopt;
}

// Signs, spaces and the empty text fail. A number of 19 digits always fits in 64 unsigned bits,
// which one of 20 may not.
bool decimal(std::string_view text) {
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<int> headRefusal(const std::string& method, const std::string& path,
                               const httplib::Headers& headers, const HeadRules& rules) {
    const auto route = routeMethod(path);
    if (!route) return 404;
    if (method != *route) return 405;
    constexpr size_t kLibraryHeaders = 4;  // REMOTE_ADDR, REMOTE_PORT, LOCAL_ADDR, LOCAL_PORT
    // With the default of 40, a map of 44 entries passes and one of 45 is refused.
    if (headers.size() > rules.maxHeaders + kLibraryHeaders) return 431;
    const auto coding = headers.find("Content-Encoding");
    if (coding != headers.end() && asciiLower(coding->second) != "identity") return 415;
    const size_t transfers = headers.count("Transfer-Encoding");
    const size_t lengths = headers.count("Content-Length");
    // Repeated headers are refused first, so that each find below sees the only value there is.
    if (transfers > 1 || lengths > 1 || (transfers == 1 && lengths == 1)) return 400;
    if (transfers == 1 && asciiLower(headers.find("Transfer-Encoding")->second) != "chunked") return 400;
    if (lengths == 1 && !decimal(headers.find("Content-Length")->second)) return 400;
    // A length of exactly "0" means no body, so a GET may carry it.
    const bool body = transfers == 1 || (lengths == 1 && headers.find("Content-Length")->second != "0");
    if (method == "GET" && body) return 400;
    return std::nullopt;
}

}  // namespace verdany
