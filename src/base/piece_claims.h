#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>

namespace verdany {

// The pieces 0..count-1 of one batch, each handed to whichever thread asks next, so that threads that
// start late or run slowly take fewer. A piece that throws ends only itself: the first failure is kept
// and thrown to the batch's caller once every piece has run.
class PieceClaims {
public:
    PieceClaims(size_t count, const std::function<void(size_t)>& body) : count_(count), body_(body) {}

    // Runs pieces on the calling thread until none is left.
    void work();
    // Throws the first failure of a piece, if any; called once no thread works any more.
    void rethrowFailure() const;

private:
    const size_t count_;
    const std::function<void(size_t)>& body_;
    std::atomic<size_t> next_{0};
    std::mutex failureLock_;
    std::exception_ptr failure_;
};

}  // namespace verdany
