#include "gift/gift_http_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "gift/capped_stream.h"

namespace verdany {
namespace {

void setTimeouts(int sock, int millis) {
    timeval time{.tv_sec = millis / 1000, .tv_usec = (millis % 1000) * 1000};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time);
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &time, sizeof time);
}

std::optional<uint64_t> declaredLength(const httplib::Request& request) {
    if (!request.has_header("Content-Length")) return std::nullopt;
    return request.get_header_value<uint64_t>("Content-Length");
}

bool chunkedBody(const httplib::Request& request) {
    return request.has_header("Transfer-Encoding");
}

// Closing a socket with unread bytes in it makes the kernel reset the connection, and a reset can throw
// away the answer before the client reads it: a refused upload would end in "connection reset" instead
// of its 413. So the writing side closes first and what the client still sends is read and dropped, for
// a short while and up to a few megabytes.
void lingerAndClose(int sock) {
    ::shutdown(sock, SHUT_WR);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char buffer[16384];
    size_t dropped = 0;
    while (dropped < 4 * 1024 * 1024) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                .count();
        pollfd entry{.fd = sock, .events = POLLIN, .revents = 0};
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t got = ::recv(sock, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        dropped += static_cast<size_t>(got);
    }
    ::close(sock);
}

}  // namespace

GiftHttpServer::GiftHttpServer(const std::optional<Tls>& tls, const ConnectionLimits& limits)
    : limits_(limits) {
    if (!tls) return;
    context_ = SSL_CTX_new(TLS_server_method());
    if (!context_) throw std::runtime_error("no TLS context");
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    SSL_CTX_set_options(context_,
                        SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    if (SSL_CTX_use_certificate_chain_file(context_, tls->certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, tls->privateKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context_) != 1) {
        SSL_CTX_free(context_);
        context_ = nullptr;
        throw std::runtime_error("certificate or key not usable");
    }
}

GiftHttpServer::~GiftHttpServer() {
    SSL_CTX_free(context_);
}

bool GiftHttpServer::widenBacklog(int connections) {
    return svr_sock_ != INVALID_SOCKET && ::listen(svr_sock_, connections) == 0;
}

// The handshake runs on a non-blocking socket against one deadline, so that a client that sends its
// hello a byte at a time holds a worker no longer than the handshake's limit.
SSL* GiftHttpServer::handshake(int sock) const {
    SSL* ssl = SSL_new(context_);
    if (!ssl) return nullptr;
    SSL_set_fd(ssl, sock);
    const int flags = ::fcntl(sock, F_GETFL);
    ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limits_.handshakeMillis);
    bool done = false;
    for (;;) {
        const int result = SSL_accept(ssl);
        if (result == 1) {
            done = true;
            break;
        }
        const int error = SSL_get_error(ssl, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd entry{.fd = sock,
                     .events = static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT)};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
    }
    ::fcntl(sock, F_SETFL, flags);
    if (!done) {
        SSL_free(ssl);
        return nullptr;
    }
    return ssl;
}

bool GiftHttpServer::process_and_close_socket(socket_t sock) {
    setTimeouts(sock, limits_.idleMillis);
    SSL* ssl = nullptr;
    bool ok = !context_ || (ssl = handshake(sock)) != nullptr;
    bool unread = false;
    if (ok) {
        CappedStream stream(sock, ssl, limits_);
        for (size_t served = 0; served < limits_.keepAliveRequests; ++served) {
            // The wait for a next request is cut into slices, so that a stopping server is not held up
            // by connections kept open.
            bool arrived = false;
            for (int waited = 0; waited < limits_.keepAliveMillis && svr_sock_ != INVALID_SOCKET;
                 waited += 100) {
                if ((arrived = stream.awaitRequest(100))) break;
            }
            if (!arrived) break;
            stream.beginHead();
            bool closed = false;
            const bool last = served + 1 == limits_.keepAliveRequests;
            ok = process_request(stream, last, closed, [&](httplib::Request& request) {
                stream.beginBody(declaredLength(request), chunkedBody(request));
            });
            if (!ok && stream.headOverflowed()) {
                constexpr std::string_view kRefusal =
                    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: "
                    "close\r\n\r\n";
                stream.write(kRefusal.data(), kRefusal.size());
            }
            if (!ok || closed || stream.spent()) break;
        }
        unread = stream.spent();
    }
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    if (unread) {
        lingerAndClose(sock);
    } else {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
    }
    return ok;
}

}  // namespace verdany
