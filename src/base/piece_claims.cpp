/*
 * Hands out indices through an atomic counter, so no two threads get the same piece, and keeps the
 * first exception for the caller.
 */
#include "base/piece_claims.h"

namespace verdany {

void PieceClaims::work() {
    for (size_t i = next_++; i < count_; i = next_++) {
        try {
            body_(i);
        } catch (...) {
            // Pieces may fail on several threads at once.
            const std::lock_guard<std::mutex> hold(failureLock_);
            if (!failure_) failure_ = std::current_exception();
        }
    }
}

void PieceClaims::rethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
}

}  // namespace verdany
