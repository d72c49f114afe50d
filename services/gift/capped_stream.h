#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "gift/connection_limits.h"

namespace verdany {

// The byte stream under the HTTP library for one connection, plain or over TLS. The library reads a
// header line whole before it measures it and counts no headers, so this stream measures instead: the
// head of each request may take only so many bytes and so much time, its body so many more, and any read
// past a budget or a deadline fails as a broken connection would. The library then answers 400 or gives
// up on the connection, and no client can make it hold more than the budget.
class CappedStream final : public httplib::Stream {
public:
    CappedStream(int socket, SSL* ssl, const ConnectionLimits& limits);

    // Waits up to `millis` for the first byte of a next request; false when none comes.
    bool awaitRequest(int millis);

    // A new request starts: its head gets the head budget and deadline.
    void beginHead();

    // The head has been read; the body gets the body budget and deadline. `declaredLength` is the
    // request's Content-Length, when it has one.
    void beginBody(std::optional<uint64_t> declaredLength, bool chunked);

    // Whether the connection cannot carry another request: a budget or deadline ran out, or the body was
    // not read to its end (a refused upload), so that what is left of it would be taken for a request.
    bool spent() const;

    // Whether the head of the current request ran past its budget before the library wrote any answer:
    // then the connection layer answers 431 itself, so that no refusal goes without a status.
    bool headOverflowed() const { return exhausted_ && !inBody_ && written_ == 0 && used_ >= budget_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

private:
    bool fill();
    bool wait(short events, int millis) const;

    int socket_;
    SSL* ssl_;
    ConnectionLimits limits_;
    std::vector<char> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    uint64_t budget_ = 0;
    uint64_t used_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    uint64_t written_ = 0;
    bool exhausted_ = false;
    bool inBody_ = false;
    bool chunked_ = false;
    std::optional<uint64_t> declared_;
};

}  // namespace verdany
