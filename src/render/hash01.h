#pragma once

#include <cstdint>

namespace verdany {

// The drawing's stable hash of two integers into [0, 1). It differs from the simulation's stableHash01 in
// one multiplier, so that seeded variations of the drawing never correlate with the plant's own chances.
inline double hash01(int64_t a, int64_t b) {
    uint64_t h =
        static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(b) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    return static_cast<double>((h >> 11) ^ (h >> 43)) * 0x1.0p-53;
}

}  // namespace verdany
