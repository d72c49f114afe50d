/*
 * Spreads a batch over short-lived threads that draw indices from one PieceClaims on the caller's
 * stack, which is why the helpers are joined before it returns.
 */
#include "base/parallel_for.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "base/piece_claims.h"

namespace verdany {

void parallelFor(size_t count, size_t threads, const std::function<void(size_t)>& body) {
    PieceClaims claims(count, body);
    auto work = [&claims] { claims.work(); };
    std::vector<std::thread> helpers;
    // The caller takes one share itself: 10 pieces on 4 threads start 3 helpers, 2 pieces on 8
    // start 1, and none start for an empty batch.
    const size_t extra = std::min(count, std::max<size_t>(threads, 1)) - std::min<size_t>(count, 1);
    helpers.reserve(extra);
    for (size_t k = 0; k < extra; ++k) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    claims.rethrowFailure();
}

size_t halfTheCores() {
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max<size_t>(std::thread::hardware_concurrency() / 2, 1);
}

}  // namespace verdany
