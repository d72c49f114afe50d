/*
 * Checks the watering, feeding and thirst of a Care, which advance moves on by one cycle and which
 * automatic care may top up on the way. The growth and loss figures are worked out from the
 * current fields alone, so their tests fill in the fields and compare with values computed by
 * hand. The remaining tests run advance repeatedly, where the order of drinking, topping up and
 * counting shows.
 */
#include <gtest/gtest.h>

#include "core/care.h"
#include "core/species.h"

namespace verdany {
namespace {

// The pot loses 1 / waterCycles of its water a cycle, so 20 cycles means 0.05 each time.
Species drinker(double waterCycles, double nutrientCycles = 100) {
    Species s = Species::latifoglia();
    s.waterCycles = waterCycles;
    s.nutrientCycles = nutrientCycles;
    return s;
}

// Severity blends a gentle and a harsh result: at 0.5 with a full pot and no thirst that is 0.5 x
// 1.6 + 0.5 x 1.8 = 1.7. Full thirst overrides the blend, since any severity above 0 then gives 0,
// while a gentle plant keeps half its growth.
TEST(CareTest, VigorMultiplierAtTheExtremesOfSeverityAndThirst) {
    struct Row {
        const char* name;
        double severity, water, nutrients, thirst, expected;
    };
    const Row rows[] = {
        {"gentle, parched", 0, 0.5, 0.5, 1, (1 + 0.2 + 0.2) * 0.5},
        {"gentle, empty and parched", 0, 0, 0, 1, 0.5},
        {"gentle, content", 0, 1, 1, 0, 1.8},
        {"harsh, parched", 1, 0.5, 0.5, 1, 0},
        {"harsh, parched, topped up", 1, 1, 1, 1, 0},
        {"harsh, watered", 1, 0.4, 0.5, 0, 1.0},
        {"harsh, drying", 1, 0.2, 0, 0.5, 0.4 * 0.25},
        {"harsh, empty", 1, 0, 1, 0.99, 0},
        {"half, parched", 0.5, 1, 1, 1, 0},
        {"half, content", 0.5, 1, 1, 0, 0.5 * 1.6 + 0.5 * 1.8},
        // A stored model may hold levels care never sets: each counts as its nearest bound.
        {"harsh, levels far above and below", 1e300, 1e300, -1e300, -3, 0.4},
        {"gentle below zero, flooded", -2, 1e300, 2, 0, 1.8},
    };
    for (const Row& r : rows) {
        Care c;
        c.severity = r.severity;
        c.water = r.water;
        c.nutrients = r.nutrients;
        c.thirst = r.thirst;
        EXPECT_NEAR(c.vigorMultiplier(), r.expected, 1e-12) << r.name;
        EXPECT_EQ(c.growthStopped(), r.severity > 0 && r.thirst >= 1) << r.name;
    }
}

// The fall is severity times dryDays over half of riseDays, capped at the severity: a rise of 9
// gives 1 / 4.5 on the first dry day and all of it by the fifth. Bud death needs a severity of at
// least 0.5 but isn't scaled by it: 0.8 still reaches 1.
TEST(CareTest, LeafFallBudDeathAndFallDays) {
    struct Row {
        const char* name;
        double severity;
        int64_t riseDays, dryDays, starveDays;
        double leafFall, budDeath;
        int64_t fallDays;
    };
    const Row rows[] = {
        {"gentle plants lose nothing", 0, 9, 5, 20, 0, 0, 5},
        {"not yet dry", 1, 9, 0, 0, 0, 0, 5},
        {"short rise falls at once", 0.6, 2, 1, 0, 0.6, 0, 1},
        {"long rise falls slowly", 1, 9, 1, 0, 1 / 4.5, 0, 5},
        {"long rise fully fallen", 1, 9, 5, 0, 1, 0, 5},
        {"mild severity dries no bud", 0.49, 9, 30, 30, 0.49, 0, 5},
        {"within the grace", 0.5, 9, 5, 3, 0.5, 0, 5},
        {"starving", 0.5, 9, 6, 5, 0.5, 0.2, 5},
        {"starved", 0.8, 9, 40, 40, 0.8, 1, 5},
    };
    for (const Row& r : rows) {
        Care c;
        c.severity = r.severity;
        c.riseDays = r.riseDays;
        c.dryDays = r.dryDays;
        c.starveDays = r.starveDays;
        EXPECT_NEAR(c.leafFall(), r.leafFall, 1e-12) << r.name;
        EXPECT_NEAR(c.budDeath(), r.budDeath, 1e-12) << r.name;
        EXPECT_EQ(c.fallDays(), r.fallDays) << r.name;
    }
}

TEST(CareTest, AnEmptyPotMakesThePlantFullyThirstyAndWaterBringsItBack) {
    Care c;
    c.water = 0;
    c.nutrients = 0;
    const Species s = drinker(20);
    int64_t cycles = 0;
    // The limit on cycles ends the loop even if thirst never reaches 1.
    while (c.thirst < 1 && cycles < 20) {
        EXPECT_TRUE(c.advance(s, false).empty());
        ++cycles;
    }
    // Eight cycles give 0.96, so the ninth is the first to reach full thirst.
    EXPECT_EQ(cycles, 9);  // 0.12 a cycle
    // The ninth cycle counts as the first dry day and not as a day of rising thirst, hence 8 here.
    EXPECT_EQ(c.thirstDays, 8);
    EXPECT_EQ(c.riseDays, 8);
    EXPECT_EQ(c.dryDays, 1);
    EXPECT_EQ(c.starveDays, 1);
    EXPECT_EQ(c.calmDays, 0);

    c.advance(s, false);
    EXPECT_EQ(c.dryDays, 2);
    EXPECT_EQ(c.riseDays, 8) << "the rise is measured when the dry spell begins";
    EXPECT_EQ(c.thirstDays, 8) << "thirstDays holds at full thirst";

    c.water = 0.8;
    c.advance(s, false);
    // Thirst falls by 0.25 a cycle once there is water, about twice as fast as it rose. Three more
    // cycles bring it to 0, and only then is thirstDays cleared.
    EXPECT_DOUBLE_EQ(c.thirst, 0.75);
    EXPECT_EQ(c.dryDays, 0);
    EXPECT_EQ(c.starveDays, 0);
    EXPECT_EQ(c.thirstDays, 9);
    for (int i = 0; i < 3; ++i) c.advance(s, false);
    EXPECT_EQ(c.thirst, 0);
    EXPECT_EQ(c.thirstDays, 0);
}

TEST(CareTest, StarvingCountsOnlyWithoutNutrients) {
    Care c;
    c.water = 0;
    c.thirst = 1;
    c.nutrients = 0.5;
    // With so slow a use the nutrients hardly move, so the levels set here are the ones advance
    // sees.
    const Species s = drinker(20, 1e9);
    c.advance(s, false);
    EXPECT_EQ(c.dryDays, 1);
    EXPECT_EQ(c.starveDays, 0);
    // Nutrients need not be quite gone: 0.02 already counts as starving.
    c.nutrients = 0.02;
    c.advance(s, false);
    EXPECT_EQ(c.starveDays, 1);
}

TEST(CareTest, ASpeciesDrinkingWithinOneCycleEmptiesItsPotAtOnce) {
    // A period of 0.5 would take more than the pot holds, 0 would divide by zero and -3 would add
    // water; each must leave exactly 0.
    for (double cycles : {1.0, 0.5, 0.0, -3.0}) {
        Care c;
        c.water = 1;
        c.advance(drinker(cycles), false);
        EXPECT_EQ(c.water, 0) << cycles;
    }
}

TEST(CareTest, AutomaticCareTopsUpUnlessThePotIsBroken) {
    const Species s = drinker(20, 20);
    Care c;
    c.automatic = true;
    // Drinking comes before the check: 0.42 is above the limit of 0.4, but 0.37 is not. The refill
    // comes last, so the level afterwards is exactly 1.
    c.water = 0.42;
    c.nutrients = 0.9;
    EXPECT_EQ(c.advance(s, false), std::vector<EventKind>{EventKind::autoWater()});
    EXPECT_EQ(c.water, 1);
    c.nutrients = 0.3;
    EXPECT_EQ(c.advance(s, false), std::vector<EventKind>{EventKind::autoFeed()});
    c.water = 0.1;
    c.nutrients = 0.1;
    EXPECT_EQ(c.advance(s, false), (std::vector<EventKind>{EventKind::autoWater(), EventKind::autoFeed()}));
    // A full pot lasts about 12 cycles before a refill, so 200 cycles pass through many of them.
    for (int i = 0; i < 200; ++i) {
        c.advance(s, false);
        ASSERT_GE(c.water, 0.4);
        ASSERT_GE(c.nutrients, 0.4);
    }

    c.water = 0.1;
    // The second argument marks the pot as broken: the plant still drinks, from 0.1 to 0.05, but
    // automatic care does nothing.
    EXPECT_TRUE(c.advance(s, true).empty());
    EXPECT_DOUBLE_EQ(c.water, 0.05);
    c.automatic = false;
    EXPECT_TRUE(c.advance(s, false).empty());
}

TEST(CareTest, ReviveClearsTheThirstAndItsCounters) {
    Care c;
    c.water = 0;
    c.nutrients = 0;
    c.thirst = 1;
    c.thirstDays = 8;
    c.riseDays = 8;
    c.dryDays = 30;
    c.starveDays = 30;
    c.sinceFall = 2;
    c.calmDays = 0;
    c.severity = 0.7;
    c.automatic = true;
    c.revive();
    // The whole object is compared, so any counter that revive leaves off its default fails the
    // test. Severity and automatic are the owner's settings and must survive.
    Care expected;
    expected.water = 1;
    expected.nutrients = 1;
    expected.severity = 0.7;
    expected.automatic = true;
    EXPECT_EQ(c, expected);
}

}  // namespace
}  // namespace verdany
