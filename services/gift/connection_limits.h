#pragma once

#include <cstddef>
#include <cstdint>

namespace verdany {

// What one client connection may take of the service: the bytes and the time of a request's head and
// body, the silence it may keep, and how long a kept-alive connection may wait for its next request.
struct ConnectionLimits {
    size_t headBytes = 32 * 1024;  // request line and headers of one request
    // A safety net under the routes' own caps: no body, whatever the library makes of it, reads more.
    uint64_t bodyBytes = 67108864 + 1024 * 1024;
    int idleMillis = 5000;        // silence within a request, either way
    int handshakeMillis = 10000;  // the whole TLS handshake
    int headMillis = 10000;       // the whole head of a request
    int bodyMillis = 600000;      // the whole body of a request (an upload over a slow line)
    int keepAliveMillis = 5000;   // waiting for the next request on a kept connection
    size_t keepAliveRequests = 100;
};

}  // namespace verdany
