#pragma once

#include <httplib.h>

#include <optional>
#include <string>

namespace verdany {

struct HeadRules {
    size_t maxHeaders = 40;  // headers a client sent (the library's own four not counted)
};

// The status that refuses a request before any route sees it, or nothing: 404 for a path the service
// does not have, 405 for a method it does not take there, 431 for too many headers, 415 for a body
// with a content coding (packages are kept as they come, never unpacked), and 400 for a body whose
// framing is doubtful (a transfer coding other than "chunked", a length that is not a plain number,
// both at once, or a body on a GET), since a route could read such a body for longer than it is.
std::optional<int> headRefusal(const std::string& method, const std::string& path,
                               const httplib::Headers& headers, const HeadRules& rules);

}  // namespace verdany
