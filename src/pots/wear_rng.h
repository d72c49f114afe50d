#pragma once

#include <cstdint>

namespace verdany {

// The seeded random source of every pot picture: SplitMix64 with its own start constant. The order in
// which a drawing takes its values decides which pot a seed gives, so every caller documents it.
// Never stored; equal seeds give equal streams on every thread.
struct WearRNG {
    uint64_t s = 0;

    // A stream whose state is seed x 0x9E3779B97F4A7C15 + 0x2545F4914F6CDD1D, wrapping.
    explicit WearRNG(int64_t seed);
    // A stream that starts from `state` itself, as the pot drawing's grain stream does.
    static WearRNG withState(uint64_t state);

    // Advances the state once: u in [0, 1) with 53 significant bits.
    double next();
    // Advances the state once: a + (b - a) x u, the difference, the product and the sum each rounded.
    double r(double a, double b);

private:
    struct Raw {};
    WearRNG(Raw, uint64_t state) : s(state) {}
};

// The seed of one pot picture's stream: seed x factor + the pot's width truncated, wrapping. Each
// picture has its own factor, so that the wear, the root ball and the breakage of one pot differ.
int64_t wearSeed(int64_t seed, int64_t factor, double width);

}  // namespace verdany
