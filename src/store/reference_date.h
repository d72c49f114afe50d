/*
 * Converts between the system clock's time points and the stored number by moving the epoch with
 * one constant, so both directions agree.
 */
#pragma once

#include <chrono>

namespace verdany {

// Dates in stored JSON are seconds since 2001-01-01 00:00:00 UTC, as a 64-bit float.
inline constexpr double referenceDateUnixSeconds = 978307200.0;

inline double referenceSeconds(std::chrono::system_clock::time_point time) {
    const std::chrono::duration<double> sinceEpoch = time.time_since_epoch();
    return sinceEpoch.count() - referenceDateUnixSeconds;
}

// The cast drops what is finer than the clock's tick; 0.0 gives the time point 978307200 seconds
// after the clock's epoch.
inline std::chrono::system_clock::time_point fromReferenceSeconds(double seconds) {
    const std::chrono::duration<double> sinceEpoch(seconds + referenceDateUnixSeconds);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

inline double referenceNow() {
    return referenceSeconds(std::chrono::system_clock::now());
}

}  // namespace verdany
