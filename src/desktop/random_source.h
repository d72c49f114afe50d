#pragma once

#include <cstddef>
#include <cstdint>

#include "core/split_mix64.h"

namespace verdany {

// The draws that desktop life leaves to chance outside the growth model: when a leaf falls, how it
// swings, when a flower drops. Seeded from the system's entropy in the application and by hand in tests,
// so that a test sees the same fall every time. One owner, one thread.
class RandomSource {
public:
    explicit RandomSource(uint64_t seed) : generator_{seed} {}
    static RandomSource fromEntropy();

    // Uniform over [lo, hi], both ends included.
    double closed(double lo, double hi);
    // Uniform over [lo, hi), the upper end left out.
    double halfOpen(double lo, double hi);
    // Uniform over 0 ..< count; 0 when count is 0.
    size_t index(size_t count);
    // A fresh seed for a source of its own on another thread.
    uint64_t seed() { return generator_.next(); }

private:
    SplitMix64 generator_;
};

}  // namespace verdany
