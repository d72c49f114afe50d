#include <gtest/gtest.h>

#include "pots/pot_wear_stage.h"
#include "pots/wear_rng.h"

namespace verdany {
namespace {

// Values worked out by hand from the generator's definition, in exact double arithmetic.
TEST(WearRNGTest, GivesTheExactStreamOfItsSeed) {
    WearRNG rng(42);
    EXPECT_EQ(rng.s, 0x1a5fed0031a5388full);
    EXPECT_EQ(rng.next(), 0.11933853457342403);
    EXPECT_EQ(rng.next(), 0.24472815774164713);
    EXPECT_EQ(rng.next(), 0.6269626896336503);

    // r(a, b) takes one value and scales it: the difference, the product and the sum each rounded.
    WearRNG scaled(42);
    EXPECT_EQ(scaled.r(-0.35, 0.35), -0.26646302579860315);
    EXPECT_EQ(scaled.r(2, 6), 2.9789126309665885);

    // A negative seed wraps; a state set directly starts the stream there.
    WearRNG negative(-7);
    EXPECT_EQ(negative.s, 0xd1c1a07ed463788aull);
    EXPECT_EQ(negative.next(), 0.1433025645238386);
    EXPECT_EQ(WearRNG::withState(0x12345678).next(), 0.2224404946478572);
}

TEST(WearRNGTest, SeedsMixTheWidthInWrapping) {
    EXPECT_EQ(wearSeed(12, 7919, 80), 12 * 7919 + 80);
    EXPECT_EQ(wearSeed(3, 977, 130.9), 3 * 977 + 130);
    EXPECT_EQ(wearSeed(INT64_MAX, 2, 0), -2);
}

TEST(PotWearStageTest, MapsThePotStateToItsStage) {
    struct Row {
        const char* name;
        bool cracked;
        double progress;
        bool broken;
        double stage;
    };
    const Row rows[] = {
        {"sound", false, 0, false, 0},
        {"sound with a stale progress", false, 0.7, false, 0},
        {"just cracked", true, 0, false, 0.15},
        {"cracked, progress below zero", true, -4, false, 0.15},
        {"half way", true, 0.5, false, 0.575},
        {"fully cracked", true, 1, false, 1},
        {"progress beyond one", true, 1.5, false, 1},
        {"broken without a crack", false, 0, true, 1},
        {"broken early", true, 0.2, true, 1},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(potWearStage(row.cracked, row.progress, row.broken), row.stage) << row.name;
}

}  // namespace
}  // namespace verdany
