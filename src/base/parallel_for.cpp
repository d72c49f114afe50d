#include "base/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace verdany {

void parallelFor(size_t count, size_t threads, const std::function<void(size_t)>& body) {
    std::atomic<size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) {
            try {
                body(i);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    const size_t extra = std::min(count, std::max<size_t>(threads, 1)) - std::min<size_t>(count, 1);
    helpers.reserve(extra);
    for (size_t k = 0; k < extra; ++k) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

size_t halfTheCores() {
    return std::max<size_t>(std::thread::hardware_concurrency() / 2, 1);
}

}  // namespace verdany
