#pragma once

#include <cstdint>

namespace verdany {

// The seeded generator of the growth model; its whole state is one stored unsigned 64-bit word.
struct SplitMix64 {
    uint64_t state = 0;

    // Advances the state and returns the next mixed 64-bit output.
    uint64_t next() {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A uniform number in [0, 1) from the top 53 bits of the next output.
    double nextDouble() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    friend bool operator==(const SplitMix64&, const SplitMix64&) = default;
};

// A stable hash of two integers into [0, 1) that needs no generator state; the simulation draws its
// per-node chances from it with a node id and a salt.
inline double stableHash01(int64_t a, int64_t b) {
    uint64_t h =
        static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(b) * 0xD1B54A32D192ED03ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    return static_cast<double>((h >> 11) ^ (h >> 43)) * 0x1.0p-53;
}

}  // namespace verdany
