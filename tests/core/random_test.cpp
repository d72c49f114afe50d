/*
 * Pins SplitMix64 and stableHash01 to exact outputs, so a change in their arithmetic fails here
 * instead of quietly altering seeded results.
 */
#include <gtest/gtest.h>

#include "core/split_mix64.h"

namespace verdany {
namespace {

TEST(SplitMix64Test, MatchesThePublishedSequence) {
    SplitMix64 zero{0};
    EXPECT_EQ(zero.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(zero.next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(zero.next(), 0x06C45D188009454Full);

    SplitMix64 seeded{1234567};
    EXPECT_EQ(seeded.next(), 6457827717110365317ull);
    EXPECT_EQ(seeded.next(), 3203168211198807973ull);
    // Each call adds the constant to the state once, and unsigned arithmetic wraps modulo 2^64.
    EXPECT_EQ(seeded.state, 1234567ull + 2 * 0x9E3779B97F4A7C15ull);
}

TEST(SplitMix64Test, UniformNumbersUseTheTop53Bits) {
    SplitMix64 a{0};
    // Shifting out 11 bits leaves 53, as many as a double holds exactly, and the factor 2^-53
    // brings them into [0, 1).
    EXPECT_DOUBLE_EQ(a.nextDouble(), static_cast<double>(0xE220A8397B1DCDAFull >> 11) * 0x1.0p-53);
    SplitMix64 wrapped{~0ull};  // the state wraps through zero without overflow traps
    double u = wrapped.nextDouble();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}

TEST(StableHashTest, FixedInputsGiveFixedOutputs) {
    struct Row {
        int64_t a, b;
        double expected;
    };
    const Row rows[] = {
        {0, 0, 0.0},
        {1, 5, 0.23943677019839682},
        {42, 17, 0.6427071517172145},
        {-3, 91, 0.418309984377088},
        {7, 201, 0.7536083268809998},
    };
    // The comparison is exact, so even a change in the last bit fails.
    for (const Row& r : rows) EXPECT_EQ(stableHash01(r.a, r.b), r.expected) << r.a << "," << r.b;
}

}  // namespace
}  // namespace verdany
