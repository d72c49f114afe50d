/*
 * Checks a base address and turns it into an endpoint. The scheme is settled first, then forbidden
 * characters, then the host, since plain HTTP depends on it.
 */
#include "gifts/gift_endpoint.h"

#include <arpa/inet.h>

namespace verdany {
namespace {

bool loopback(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

std::optional<GiftEndpoint> giftEndpoint(const std::string& address, const std::string& authority) {
    const bool plain = address.starts_with("http://");
    if (!plain && !address.starts_with("https://")) return std::nullopt;
    const size_t start = address.find("://") + 3;
    const size_t end = address.find('/', start);
    const std::string authorityPart =
        address.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (authorityPart.empty() || address.find_first_of("?#@ \t\r\n") != std::string::npos)
        return std::nullopt;
    for (const char c : address) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    }
    // The host without its port; an IPv6 literal keeps its brackets.
    std::string host = authorityPart;
    if (host.starts_with('[')) {
        // "[::1]:8080" gives "[::1]". Without a closing bracket, npos + 1 wraps to 0, the host
        // comes out empty and is refused below.
        host = host.substr(0, host.find(']') + 1);
    } else if (const size_t colon = host.rfind(':'); colon != std::string::npos) {
        host.erase(colon);
    }
    if (host.empty() || (plain && !loopback(host))) return std::nullopt;
    std::string base = address;
    // Request paths are appended directly, so the slash must be there.
    if (!base.ends_with('/')) base += '/';
    return GiftEndpoint{.base = base, .plain = plain, .authority = authority};
}

}  // namespace verdany
