#pragma once

#include <openssl/ssl.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace verdany {

// A TLS connection to the service on loopback that sends bytes exactly as given, for requests that no
// well-behaved client library would write: broken chunking, endless headers, bodies that never end.
class RawTls {
public:
    // Connects to 127.0.0.1:`port` and shakes hands, verifying the server against `authority`; throws
    // std::runtime_error when it cannot.
    RawTls(int port, const std::filesystem::path& authority);
    ~RawTls();
    RawTls(const RawTls&) = delete;
    RawTls& operator=(const RawTls&) = delete;

    // Sends all of `bytes`; false once the server has closed the connection.
    bool send(std::string_view bytes);

    // What the server sends until it closes the connection or keeps silent for `millis`.
    std::string receive(int millis = 5000);

    // Whether the server closed the connection (a read gives its end) within `millis`.
    bool closedWithin(int millis);

private:
    int socket_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
};

// The status of the first answer in `reply` ("HTTP/1.1 413 ..." gives 413), or 0.
int replyStatus(const std::string& reply);

}  // namespace verdany
