/*
 * Opens a TCP connection to loopback, completes a verified TLS handshake on it while it still
 * blocks, and then makes the socket non-blocking. From there sending and reading share one
 * pattern: try the OpenSSL call, ask why it stopped, and poll the socket before trying again.
 * `receive` and `closedWithin` both consume what the server sends, so data read by one is gone for
 * the other.
 */
#include "gift/testing/raw_tls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace verdany {

RawTls::RawTls(int port, const std::filesystem::path& authority) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A constructor that throws never reaches the destructor, so each failure path here releases
    // what was acquired up to that point.
    if (socket_ < 0 || ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (socket_ >= 0) ::close(socket_);
        throw std::runtime_error("no connection");
    }
    context_ = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(context_, authority.c_str(), nullptr);
    // With peer verification on, an untrusted certificate makes the handshake itself fail.
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    ssl_ = SSL_new(context_);
    SSL_set_fd(ssl_, socket_);
    // The connection was made by number, so the name is given twice: once to tell the server which
    // host is wanted, once to check the certificate against it.
    SSL_set_tlsext_host_name(ssl_, "localhost");
    SSL_set1_host(ssl_, "localhost");
    if (SSL_connect(ssl_) != 1) {
        SSL_free(ssl_);
        SSL_CTX_free(context_);
        ::close(socket_);
        throw std::runtime_error("no handshake");
    }
    ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);
}

RawTls::~RawTls() {
    SSL_free(ssl_);
    SSL_CTX_free(context_);
    ::close(socket_);
}

// The socket is non-blocking once the handshake is done: a read then never waits on a record that
// carries no data (TLS 1.3 sends session tickets after the handshake), and a write never waits forever.
bool RawTls::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // The cap keeps the length within an int; 2,500,000 bytes need at least three writes.
        // After an unfinished write OpenSSL expects the same data again, which holds because
        // `bytes` only shrinks after a success.
        const int sent =
            SSL_write(ssl_, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20)));
        if (sent > 0) {
            bytes.remove_prefix(static_cast<size_t>(sent));
            continue;
        }
        const int error = SSL_get_error(ssl_, sent);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
        // TLS may need to read before it can write, so the wait follows the direction OpenSSL
        // asked for. Ten seconds without readiness also give false.
        pollfd entry{.fd = socket_,
                     .events = static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT)};
        if (::poll(&entry, 1, 10000) <= 0) return false;
    }
    return true;
}

std::string RawTls::receive(int millis) {
    std::string reply;
    char buffer[16384];
    for (;;) {
        const int got = SSL_read(ssl_, buffer, sizeof buffer);
        if (got > 0) {
            reply.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (SSL_get_error(ssl_, got) != SSL_ERROR_WANT_READ) break;
        pollfd entry{.fd = socket_, .events = POLLIN, .revents = 0};
        // The wait starts anew after each read, so `millis` limits a silence and not the whole
        // reply.
        if (::poll(&entry, 1, millis) <= 0) break;
    }
    return reply;
}

bool RawTls::closedWithin(int millis) {
    char buffer[16384];
    for (;;) {
        const int got = SSL_read(ssl_, buffer, sizeof buffer);
        if (got > 0) continue;
        if (SSL_get_error(ssl_, got) != SSL_ERROR_WANT_READ) return true;
        pollfd entry{.fd = socket_, .events = POLLIN, .revents = 0};
        if (::poll(&entry, 1, millis) <= 0) return false;
    }
}

int replyStatus(const std::string& reply) {
    // The prefix takes 9 characters and the status the next three, so 12 is the shortest usable
    // reply.
    if (!reply.starts_with("HTTP/1.1 ") || reply.size() < 12) return 0;
    return std::atoi(reply.substr(9, 3).c_str());
}

}  // namespace verdany
