/*
 * Turns the raw output of one seeded generator into ranges and indexes, so the order of calls
 * decides what a given seed yields.
 */
#include "desktop/random_source.h"

#include <algorithm>
#include <random>

namespace verdany {

RandomSource RandomSource::fromEntropy() {
    std::random_device device;
    const uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    return RandomSource(seed);
}

double RandomSource::closed(double lo, double hi) {
    // The top 53 bits fit a double exactly; dividing by their greatest value, 2^53 - 1, lets the
    // unit reach 1 and so includes `hi`.
    const double unit = static_cast<double>(generator_.next() >> 11) / static_cast<double>((1ull << 53) - 1);
    return lo + (hi - lo) * unit;
}

double RandomSource::halfOpen(double lo, double hi) {
    return lo + (hi - lo) * generator_.nextDouble();
}

size_t RandomSource::index(size_t count) {
    if (count == 0) return 0;
    // The product may round up to `count` itself, so the result is held to the last index.
    return std::min(count - 1, static_cast<size_t>(generator_.nextDouble() * static_cast<double>(count)));
}

}  // namespace verdany
