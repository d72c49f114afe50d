#include "pots/wear_rng.h"

namespace verdany {
namespace {

constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

}  // namespace

WearRNG::WearRNG(int64_t seed) : s(static_cast<uint64_t>(seed) * kGolden + 0x2545F4914F6CDD1Dull) {}

WearRNG WearRNG::withState(uint64_t state) {
    return WearRNG(Raw{}, state);
}

int64_t wearSeed(int64_t seed, int64_t factor, double width) {
    const uint64_t mixed = static_cast<uint64_t>(seed) * static_cast<uint64_t>(factor) +
                           static_cast<uint64_t>(static_cast<int64_t>(width));
    return static_cast<int64_t>(mixed);
}

double WearRNG::next() {
    s += kGolden;
    uint64_t z = s;
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
}

// The library is built without contraction of a multiply and an add, so the product is rounded before
// the sum: a fused result could differ in the last bit and give another pot.
double WearRNG::r(double a, double b) {
    const double u = next();
    const double span = b - a;
    const double part = span * u;
    return a + part;
}

}  // namespace verdany
