#pragma once

#include <optional>
#include <string>

#include "platform/setting.h"

namespace verdany {

// The gift service's base address, to which the request paths are appended; empty until one is set,
// and then the client sends nothing.
inline constexpr Setting<std::string> giftServiceSetting{"giftService", ""};
// A file of PEM certificates that the service's certificate must chain to, in place of the system's; empty
// for the system's own.
inline constexpr Setting<std::string> giftAuthoritySetting{"giftCA", ""};

// Where requests go: the base address ending in "/", and whether it is plain HTTP.
struct GiftEndpoint {
    std::string base;
    bool plain = false;
    std::string authority;  // the CA file, empty for the system's

    std::string url(const std::string& path) const { return base + path; }
};

// The endpoint of a base address: "https://" with a host, or "http://" only to a loopback host
// (127.0.0.0/8, [::1] or "localhost"), so that a plant and a credential never cross a network in the
// clear. None for anything else, user name and password parts, queries and fragments included.
std::optional<GiftEndpoint> giftEndpoint(const std::string& address, const std::string& authority = {});

}  // namespace verdany
