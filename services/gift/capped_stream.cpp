/*
 * Hands the HTTP library bytes from a 16 KB buffer that fill loads from the socket or from TLS,
 * and charges them to the current budget as read gives them out. Each request goes through
 * beginHead, then beginBody, and spent tells whether another may follow; before the first
 * beginHead the budget is zero and a read fails. Bytes already buffered survive these calls, so
 * body bytes that arrived with the head count against the body. Once exhausted_ is set, nothing
 * clears it.
 */
#include "gift/capped_stream.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace verdany {
namespace {

using Clock = std::chrono::steady_clock;

// A deadline already past gives 0, since poll takes a negative timeout as a wait without end.
int millisUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<int64_t>(0, left));
}

// For a family other than IPv4 and IPv6 the text is empty and `port` keeps the caller's value.
void ipAndPort(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

}  // namespace

CappedStream::CappedStream(int socket, SSL* ssl, const ConnectionLimits& limits)
    : socket_(socket), ssl_(ssl), limits_(limits), buffer_(16 * 1024) {}

bool CappedStream::awaitRequest(int millis) {
    // Bytes TLS has already decrypted no longer show on the socket, so poll alone could wait for
    // data that is already here.
    if (begin_ < end_ || (ssl_ && SSL_pending(ssl_) > 0)) return true;
    return wait(POLLIN, millis);
}

void CappedStream::beginHead() {
    budget_ = limits_.headBytes;
    used_ = 0;
    // Counted per request, so that an answer to an earlier request does not hide an overflow of
    // this head from headOverflowed.
    written_ = 0;
    deadline_ = Clock::now() + std::chrono::milliseconds(limits_.headMillis);
    inBody_ = false;
    chunked_ = false;
    declared_.reset();
}

void CappedStream::beginBody(std::optional<uint64_t> declaredLength, bool chunked) {
    budget_ = limits_.bodyBytes;
    used_ = 0;
    deadline_ = Clock::now() + std::chrono::milliseconds(limits_.bodyMillis);
    inBody_ = true;
    chunked_ = chunked;
    declared_ = declaredLength;
}

bool CappedStream::spent() const {
    if (exhausted_) return true;
    // Where a chunked body ends is the library's to know, so such a connection is never used again.
    if (inBody_ && chunked_) return true;
    // With a declared length of 1000 and 400 bytes read the connection is spent; at 1000 it can be
    // used again.
    return inBody_ && declared_ && used_ < *declared_;
}

bool CappedStream::wait(short events, int millis) const {
    pollfd entry{.fd = socket_, .events = events, .revents = 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, millis);
        if (ready < 0 && errno == EINTR) continue;
        // A hang-up counts as ready, so that the read that follows finds any last bytes or the end
        // of the stream.
        return ready > 0 && (entry.revents & (events | POLLHUP)) != 0;
    }
}

bool CappedStream::fill() {
    begin_ = end_ = 0;
    const int left = millisUntil(deadline_);
    if (left == 0) return false;
    // The wait is bounded by both limits: with 300 ms left to the deadline and an idle limit of
    // 1000, it lasts at most 300.
    if (!(ssl_ && SSL_pending(ssl_) > 0) && !wait(POLLIN, std::min(left, limits_.idleMillis))) return false;
    for (;;) {
        ssize_t got = 0;
        if (ssl_) {
            got = SSL_read(ssl_, buffer_.data(), static_cast<int>(buffer_.size()));
        } else {
            got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
            if (got < 0 && errno == EINTR) continue;
        }
        // An orderly close by the peer and an error end alike: read reports both as a failure.
        if (got <= 0) return false;
        end_ = static_cast<size_t>(got);
        return true;
    }
}

ssize_t CappedStream::read(char* ptr, size_t size) {
    // A request with neither a length nor chunks has no body (RFC 9112, 6.3); the library would read
    // one until the connection closes, so it is told the body ends here.
    if (inBody_ && !chunked_ && !declared_) return 0;
    // The check comes before the read, so input that exactly fills the budget passes and only a
    // further read fails. headOverflowed relies on used_ having reached budget_ to tell this case
    // from a timeout.
    if (used_ >= budget_) {
        exhausted_ = true;
        return -1;
    }
    if (begin_ == end_ && !fill()) {
        exhausted_ = true;
        return -1;
    }
    // The smallest of the three wins: asked for 4096 with 1000 buffered and 300 left in the
    // budget, it copies 300 and leaves 700 in the buffer.
    const size_t count = std::min({size, end_ - begin_, static_cast<size_t>(budget_ - used_)});
    std::memcpy(ptr, buffer_.data() + begin_, count);
    begin_ += count;
    used_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t CappedStream::write(const char* ptr, size_t size) {
    size_t done = 0;
    while (done < size) {
        if (!wait(POLLOUT, limits_.idleMillis)) return -1;
        ssize_t sent = 0;
        if (ssl_) {
            // SSL_write takes its length as an int, so a large block goes out in pieces of at most
            // 1 MiB.
            sent = SSL_write(ssl_, ptr + done, static_cast<int>(std::min<size_t>(size - done, 1 << 20)));
        } else {
            // MSG_NOSIGNAL makes a connection closed by the peer an error return here instead of a
            // SIGPIPE that could end the process.
            sent = ::send(socket_, ptr + done, size - done, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
        }
        if (sent <= 0) return -1;
        done += static_cast<size_t>(sent);
    }
    written_ += done;
    return static_cast<ssize_t>(done);
}

bool CappedStream::is_readable() const {
    if (begin_ < end_ || (ssl_ && SSL_pending(ssl_) > 0)) return true;
    return wait(POLLIN, limits_.idleMillis);
}

bool CappedStream::is_writable() const {
    return wait(POLLOUT, limits_.idleMillis);
}

void CappedStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // When the call fails, `ip` and `port` stay as the caller passed them.
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        ipAndPort(address, ip, port);
}

void CappedStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        ipAndPort(address, ip, port);
}

}  // namespace verdany
