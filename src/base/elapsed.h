#pragma once

#include <chrono>

namespace verdany {

// Milliseconds on the steady clock since `start`, for the timings that log lines report.
inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace verdany
