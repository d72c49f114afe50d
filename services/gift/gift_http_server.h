#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "gift/connection_limits.h"

namespace verdany {

// The HTTP server of the service: the library's routing and parsing over a connection layer of our own
// that does TLS with the given certificate (or plain HTTP when given none) and caps every connection
// with `CappedStream`. Routes are added as on any `httplib::Server`.
class GiftHttpServer final : public httplib::Server {
public:
    struct Tls {
        std::filesystem::path certificate;  // PEM chain, the server's certificate first
        std::filesystem::path privateKey;   // PEM
    };

    // With `tls`, serves HTTPS only (TLS 1.2 and newer); without, plain HTTP. Throws std::runtime_error
    // when the certificate or the key cannot be used.
    GiftHttpServer(const std::optional<Tls>& tls, const ConnectionLimits& limits);
    ~GiftHttpServer() override;

    bool is_valid() const override { return true; }

    // Lets up to `connections` wait to be accepted once bound. The library listens with a backlog of 5,
    // which drops the connections of a crowd arriving at once and makes their clients retry a second or
    // more later; listening again changes it.
    bool widenBacklog(int connections);

private:
    bool process_and_close_socket(socket_t sock) override;
    SSL* handshake(int sock) const;

    SSL_CTX* context_ = nullptr;
    ConnectionLimits limits_;
};

}  // namespace verdany
