/*
 * Grows yuccas cycle by cycle and checks how the rosette habit makes rings and leaves, lets leaves
 * die, sends up suckers, regrows after cuts and follows the light. Plants come newly planted or as
 * copies from grownYucca, so a test may change its own freely. A ring with its leaf is seven nodes
 * in a row, the ring first and then six leaf segments from the base out, and several tests find
 * nodes by that layout. Each call of growRosette advances the cycle before it grows, so checks on
 * the current cycle must follow it directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/cycle_stats.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/rosette_fixture.h"

namespace verdany {
namespace {

using test::growRosette;
using test::leafBases;
using test::leafChain;
using test::rings;
using test::yuccaParams;

// The rings and leaves made in the current cycle on the main trunk.
struct Made {
    int64_t rings = 0;
    // One entry for each new leaf in node order, with 0 for a leaf that has no lag.
    std::vector<double> lags;
};
Made madeNow(const GrowthModel& m) {
    Made made;
    for (const Node& n : m.nodes) {
        // Leaf bases pass up to order 1 but rings count only at order 0, so new rings on a side
        // trunk are left out.
        if (n.removed || n.born != m.cycle || n.order > 1) continue;
        if (!n.yuccaLeaf && n.order == 0) ++made.rings;
        // Segment 0 is the base, so a leaf of six segments counts once.
        if (n.yuccaLeaf && n.yuccaLeaf->k == 0) made.lags.push_back(n.yuccaLeaf->lag.value_or(0));
    }
    return made;
}

int64_t suckers(const GrowthModel& m) {
    return std::count_if(m.events.begin(), m.events.end(),
                         [](const GrowthEvent& e) { return e.kind == EventKind::sucker(); });
}

int64_t firstSuckerCycle() {
    // The 0 is the number of suckers so far. A hash in [0, 1) gives a whole number from 0 to 59,
    // so the cycle lies between 160 and 219.
    return 160 + static_cast<int64_t>(stableHash01(0, 61) * 60);
}

TEST(RosetteGrowTest, TheApexMakesRingsAndLeavesAtItsForcesRate) {
    struct Row {
        const char* name;
        std::optional<double> force;
        std::vector<int64_t> perCycle;  // at apex ages 1, 2, 3, ...
    };
    // An unset force acts as 1 and gives 2 rings a cycle. At 0.6 the nine cycles give 11 rings,
    // close to 9 times 1.2, with the fractions carried over into an occasional second ring.
    const Row rows[] = {
        {"force 1", std::nullopt, {2, 2, 2, 2, 2}},
        {"force 0.6", 0.6, {1, 1, 1, 2, 1, 1, 1, 1, 2}},
    };
    for (const Row& row : rows) {
        GrowthModel m = test::plantedYucca();
        // Node 0 is the apex of a new plant, so its force has to be set before the first cycle
        // moves the tip up.
        m.nodes[0].tip->force = row.force;
        for (int64_t expected : row.perCycle) {
            growRosette(m, 1);
            const Made made = madeNow(m);
            EXPECT_EQ(made.rings, expected) << row.name << " cycle " << m.cycle;
            ASSERT_EQ(std::ssize(made.lags), expected) << row.name;
            // The lags split the cycle evenly: two leaves get 0 and 0.5, a single leaf gets 0.
            for (int64_t i = 0; i < expected; ++i)
                EXPECT_DOUBLE_EQ(made.lags[static_cast<size_t>(i)], static_cast<double>(i) / expected)
                    << row.name;
        }
    }
}

TEST(RosetteGrowTest, TheTrunkIsAChainOfRingsUnderItsApex) {
    const GrowthModel m = test::grownYucca(40);
    int64_t apexes = 0;
    for (int64_t i : rings(m)) {
        const Node& n = m.nodes[static_cast<size_t>(i)];
        if (n.tip) ++apexes;
        EXPECT_EQ(
            std::count_if(n.laterals.begin(), n.laterals.end(),
                          [&](int64_t l) { return m.nodes[static_cast<size_t>(l)].yuccaLeaf.has_value(); }),
            m.yuccaRingLeaf(i) ? 1 : 0)
            << "one leaf per ring at most";
        EXPECT_GT(n.width, 0);
        // Only a ring that continues its parent's axis must start where the parent ends.
        if (n.parent && m.nodes[static_cast<size_t>(*n.parent)].axisChild == i) {
            const Node& below = m.nodes[static_cast<size_t>(*n.parent)];
            EXPECT_NEAR((n.s3() - below.p3()).length(), 0, 1e-9) << "ring " << i << " sits on the ring below";
        }
    }
    EXPECT_EQ(apexes, 1);
    EXPECT_EQ(m.nodes[0].tip, std::nullopt) << "the apex moved up";
    EXPECT_EQ(m.inconsistency(), std::nullopt);
}

TEST(RosetteGrowTest, ADeadOrParchedPlantMakesNothingButItsLeavesStillFall) {
    struct Row {
        const char* name;
        void (*stop)(GrowthModel&);
    };
    const Row rows[] = {
        {"dead", [](GrowthModel& m) { m.dead = true; }},
        {"parched",
         [](GrowthModel& m) {
             m.care.severity = 0.3;
             m.care.thirst = 1;
         }},
    };
    for (const Row& row : rows) {
        GrowthModel m = test::grownYucca(40);
        row.stop(m);
        // Falling leaves remove nodes, so the node count could hide new growth. An unchanged
        // nextID proves that none was made.
        const int64_t next = m.nextID;
        const size_t leaves = leafBases(m).size();
        growRosette(m, 30);
        EXPECT_EQ(m.nextID, next) << row.name;
        EXPECT_LT(leafBases(m).size(), leaves) << row.name;
        EXPECT_EQ(suckers(m), 0) << row.name;
        // No new rings appear here, so each ring either still has its leaf or is counted as bare.
        for (int64_t r : rings(m)) EXPECT_EQ(m.yuccaRingGone(r).has_value(), !m.yuccaRingLeaf(r)) << row.name;
    }
}

// The plant's first leaf: dies after its life, drops and hangs for 13 cycles, then loses its two
// outer segments, two more in the next cycle and the rest in the third; its ring is then bare.
TEST(RosetteGrowTest, ALeafDiesDropsHangsAndVanishesFromTheTip) {
    GrowthModel m = test::plantedYucca();
    const int64_t until = m.nodes[1].leafUntil;
    // Stops one cycle before the leaf's end, when it is partly yellow but not fully.
    growRosette(m, until - 1);
    ASSERT_TRUE(m.yuccaRingYellow(0));
    EXPECT_LT(*m.yuccaRingYellow(0), 1);
    growRosette(m, 1);
    EXPECT_EQ(m.yuccaRingYellow(0), 1.0) << "yellow at the end of its life";
    EXPECT_FALSE(m.nodes[1].yuccaLeaf->died);

    // The leaf is fully yellow in the cycle leafUntil, but its death is recorded one cycle later,
    // with the same number on all six segments.
    growRosette(m, 1);
    const int64_t died = m.cycle;
    for (int64_t i = 1; i <= 6; ++i) EXPECT_EQ(m.nodes[static_cast<size_t>(i)].yuccaLeaf->died, died);
    growRosette(m, 12);
    EXPECT_EQ(leafChain(m, 1).size(), 6u);
    EXPECT_EQ(m.yuccaRingYellow(0), 1.0);
    // Counted from the death, cycle 13 leaves four segments and cycle 14 leaves two. The ring is
    // not bare until the base goes in cycle 15.
    for (size_t left : {4u, 2u}) {
        growRosette(m, 1);
        EXPECT_EQ(leafChain(m, 1).size(), left) << "cycle " << m.cycle;
    }
    EXPECT_FALSE(m.yuccaRingGone(0));
    growRosette(m, 1);
    EXPECT_TRUE(m.nodes[1].removed);
    EXPECT_TRUE(m.nodes[0].laterals.empty());
    EXPECT_FALSE(m.yuccaRingLeaf(0));
    EXPECT_FALSE(m.yuccaRingYellow(0));
    const int64_t bare = m.cycle;
    EXPECT_EQ(m.nodes[0].yuccaRing->gone, bare);
    // Without a leaf, the age is counted from the ring's own birth.
    EXPECT_EQ(m.yuccaRingAge(0), static_cast<double>(m.cycle - m.nodes[0].born));

    // Measured while the ring has only just become bare, before it shrinks to 0.3 of this height.
    const double height = (m.nodes[0].p3() - m.nodes[0].s3()).length();
    growRosette(m, 40);
    EXPECT_EQ(m.nodes[0].yuccaRing->gone, bare) << "kept from the first bare cycle";
    EXPECT_EQ(m.yuccaRingGone(0), 40.0);
    EXPECT_NEAR((m.nodes[0].p3() - m.nodes[0].s3()).length(), 0.3 * height, 1e-9) << "a bare ring shrinks";
}

TEST(RosetteGrowTest, TheYellowingTakesTheLastSixPercentOfTheLife) {
    GrowthModel m = test::plantedYucca();
    Node& base = m.nodes[1];
    // A life from 0 to 100 puts the start of the yellowing at 94, so cycle 97 is (97 - 94) / 6 =
    // 0.5.
    base.born = 0;
    base.leafUntil = 100;
    for (const auto& [cycle, yellow] :
         std::vector<std::pair<int64_t, double>>{{0, 0}, {94, 0}, {97, 0.5}, {100, 1}}) {
        m.cycle = cycle;
        EXPECT_NEAR(*m.yuccaRingYellow(0), yellow, 1e-9) << cycle;
    }
    // At cycle 60 the age alone would give no yellow, so the 1 must come from the recorded death.
    m.nodes[1].yuccaLeaf->died = 50;
    m.cycle = 60;
    EXPECT_EQ(m.yuccaRingYellow(0), 1.0);
}

TEST(RosetteGrowTest, TheFirstSuckerComesAtTheCycleItsIntervalGives) {
    GrowthModel m = test::grownYucca(firstSuckerCycle() - 1);
    EXPECT_EQ(suckers(m), 0);
    // Read before the sucker appears, because its distance from the base is checked against this
    // width.
    const double width = m.nodes[0].width;
    const size_t before = m.nodes[0].laterals.size();
    growRosette(m, 1);
    ASSERT_EQ(suckers(m), 1);
    EXPECT_EQ(m.events.back(), (GrowthEvent{firstSuckerCycle(), EventKind::sucker(), 0, std::nullopt}));

    ASSERT_EQ(m.nodes[0].laterals.size(), before + 1);
    const Node& sucker = m.nodes[static_cast<size_t>(m.nodes[0].laterals.back())];
    EXPECT_FALSE(sucker.yuccaLeaf);
    EXPECT_EQ(sucker.order, 1);
    EXPECT_EQ(sucker.born, m.cycle);
    ASSERT_TRUE(sucker.tip);
    EXPECT_FALSE(sucker.tip->force);
    EXPECT_TRUE(m.yuccaRingLeaf(m.nodes[0].laterals.back())) << "it starts with a leaf";
    EXPECT_EQ(sucker.start.y, m.base.y);
    // The foot lies on a circle around the base, in x and depth, at 2 plus half the trunk's width.
    EXPECT_NEAR(std::hypot(sucker.start.x - m.base.x, *sucker.z0), 2 + 0.5 * width, 1e-9);
    // For a unit heading this means within about 11.5 degrees of upright.
    EXPECT_GT(sucker.heading->y, 0.98);
}

// The sucker clock is the list of "pollone" events: each interval is drawn from the count so far.
TEST(RosetteGrowTest, EveryLaterSuckerComesItsOwnIntervalAfterThePrevious) {
    for (int64_t count : {1, 2, 5}) {
        GrowthModel m = test::plantedYucca();
        // Stands in for earlier suckers at cycles 10, 11 and so on, without growing the plant that
        // far.
        for (int64_t k = 0; k < count; ++k) m.record({10 + k, EventKind::sucker(), 0, std::nullopt});
        const int64_t last = 10 + count - 1;
        const int64_t interval = 160 + static_cast<int64_t>(stableHash01(count, 61) * 60);
        // The first growth then reaches one cycle before the due one and must add nothing, while
        // the second reaches last + interval.
        m.cycle = last + interval - 2;
        growRosette(m, 1);
        EXPECT_EQ(suckers(m), count);
        growRosette(m, 1);
        EXPECT_EQ(suckers(m), count + 1) << count;
        EXPECT_EQ(m.events.back().cycle, last + interval);
    }
}

// The first ring a cut leaves on a trunk at index `from` and above.
int64_t trunkRingAbove(const GrowthModel& m, int64_t axisIndex) {
    // The index must match exactly, and order 0 keeps side trunks out. The result is -1 when no
    // live ring fits, so it must be checked before it is used as an index.
    for (int64_t i : rings(m))
        if (m.nodes[static_cast<size_t>(i)].order == 0 &&
            m.nodes[static_cast<size_t>(i)].axisIndex == axisIndex)
            return i;
    return -1;
}

TEST(RosetteCutTest, ACutMainTrunkGetsTwoToFourBudsWhateverTheHeight) {
    const GrowthModel grown = test::grownYucca(40);
    for (int64_t axisIndex : {4, 5, 11, 30, 60, 79}) {
        GrowthModel m = GrowthModel::copying(grown);
        const int64_t a = trunkRingAbove(m, axisIndex);
        ASSERT_GE(a, 0) << axisIndex;
        // Asked before the cut, since the cut takes the leaf away.
        const bool leafy = m.yuccaRingLeaf(a).has_value();
        EXPECT_GT(m.cut(a, 0.5), 1) << "the leaf and everything above go";
        const Node& n = m.nodes[static_cast<size_t>(a)];
        EXPECT_GE(n.buds.size(), 2u) << axisIndex;
        EXPECT_LE(n.buds.size(), 4u) << axisIndex;
        for (const Bud& b : n.buds) {
            EXPECT_EQ(b.born, m.cycle);
            ASSERT_TRUE(b.force);
            EXPECT_GE(*b.force, 0.6);
            EXPECT_LE(*b.force, 1.4);
            EXPECT_NEAR(b.heading->length(), 1, 1e-12);
            EXPECT_NEAR(b.heading->angle(n.heading3()), 0.45, 1e-9) << "leaning out of the trunk";
        }
        EXPECT_FALSE(m.yuccaRingLeaf(a));
        // A ring that was bare already has its cycle recorded. One that loses its leaf to the cut
        // gets it only when the next cycle grows.
        if (!leafy) continue;
        EXPECT_FALSE(m.nodes[static_cast<size_t>(a)].yuccaRing->gone);
        growRosette(m, 1);
        EXPECT_EQ(m.nodes[static_cast<size_t>(a)].yuccaRing->gone, m.cycle) << "bare from the next cycle";
    }
    GrowthModel m = GrowthModel::copying(grown);
    // Index 3 is refused while index 4, the lowest in the loop above, can be cut.
    EXPECT_EQ(m.cut(trunkRingAbove(m, 3), 0.5), 0) << "the first rings are protected";
}

// Without a light field every woken bud has full light and shoots; in the dark only the best one.
TEST(RosetteCutTest, ACutYuccaRegrowsItsBudsAfterTheWakeDelay) {
    for (bool dark : {false, true}) {
        GrowthModel m = test::grownYucca(40);
        const int64_t a = trunkRingAbove(m, 20);
        m.cut(a, 1);
        const size_t buds = m.nodes[static_cast<size_t>(a)].buds.size();
        if (dark) {
            auto field = std::make_shared<LightField>(Size{600, 600}, 8);
            // With no ambient light anywhere, the buds cannot all count as well lit, and a single
            // shoot is expected.
            std::fill(field->ambient.begin(), field->ambient.end(), 0.0);
            m.stepLight = field;
        }
        // Three cycles change nothing and the fourth wakes the buds, so a shorter or a longer
        // delay fails.
        growRosette(m, 3);
        EXPECT_EQ(m.nodes[static_cast<size_t>(a)].buds.size(), buds) << "still asleep";
        EXPECT_TRUE(m.nodes[static_cast<size_t>(a)].laterals.empty());
        growRosette(m, 1);
        // Taken after the growth, because new nodes can move the vector's storage and leave an
        // older reference dangling.
        const Node& n = m.nodes[static_cast<size_t>(a)];
        EXPECT_TRUE(n.buds.empty()) << "buds that do not shoot are gone";
        ASSERT_EQ(n.laterals.size(), dark ? 1u : buds);
        for (int64_t l : n.laterals) {
            const Node& shoot = m.nodes[static_cast<size_t>(l)];
            EXPECT_FALSE(shoot.yuccaLeaf);
            ASSERT_TRUE(shoot.tip);
            EXPECT_TRUE(shoot.tip->force);
            EXPECT_TRUE(m.yuccaRingLeaf(l));
            // The shoots start around 70 percent of the way up the cut ring, within 5 units.
            const Vec3 wake = n.s3() + (n.p3() - n.s3()) * 0.7;
            EXPECT_NEAR((shoot.s3() - wake).length(), 0, 5) << "from near the cut";
        }
        growRosette(m, 5);
        // The old apex went with the cut, so the live tips are those of the shoots, one each.
        EXPECT_EQ(
            std::count_if(m.nodes.begin(), m.nodes.end(), [](const Node& x) { return !x.removed && x.tip; }),
            dark ? 1 : static_cast<int64_t>(buds));
    }
}

TEST(RosetteCutTest, ASideTrunkCutNearItsFootDoesNotRegrow) {
    GrowthModel m = test::plantedYucca();
    // Places a side trunk directly, which saves growing 160 cycles or more until a sucker comes.
    m.rosetteShoot(0, Vec3{210, 40, 0}, Vec3::up, std::nullopt, yuccaParams());
    // The shoot adds a ring and six leaf segments at the end of the list, so its ring is seventh
    // from the back.
    const int64_t foot = std::ssize(m.nodes) - 7;
    growRosette(m, 20);
    int64_t low = -1, high = -1;
    // Climbs the side trunk along axisChild. It keeps the first ring above the foot that starts
    // within 20 units of it and the first that starts farther away, and -1 ends the loop at the
    // top.
    for (int64_t i = foot; i >= 0 && i < std::ssize(m.nodes);) {
        const Node& n = m.nodes[static_cast<size_t>(i)];
        const double up = (n.s3() - m.nodes[static_cast<size_t>(foot)].s3()).length();
        if (i != foot && up <= 20 && low < 0) low = i;
        if (up > 20) {
            high = i;
            break;
        }
        i = n.axisChild.value_or(-1);
    }
    ASSERT_GE(low, 0);
    ASSERT_GE(high, 0);
    // Copied before either cut, so both indices hold in both models.
    GrowthModel cutLow = GrowthModel::copying(m);
    cutLow.cut(low, 0.5);
    EXPECT_TRUE(cutLow.nodes[static_cast<size_t>(low)].buds.empty());
    m.cut(high, 0.5);
    EXPECT_GE(m.nodes[static_cast<size_t>(high)].buds.size(), 2u);
}

TEST(RosetteCutTest, TheGardenerRaisesANewRosetteOnTheStump) {
    GrowthModel m = test::grownYucca(60);
    m.dead = true;
    const auto pruned = m.gardenerPrune(GrowthModel::stumpLength);
    ASSERT_TRUE(pruned);
    LightField light(Size{400, 400}, 8);
    const int64_t next = m.nextID;
    m.gardenerShoot(pruned->top, light);
    ASSERT_EQ(m.nextID, next + 7) << "a ring and its leaf";
    const Node& ring = m.nodes[m.nodes.size() - 7];
    ASSERT_TRUE(ring.parent);
    // The pruned top is a node id, not an index, so it is compared with the parent's id.
    EXPECT_EQ(m.nodes[static_cast<size_t>(*ring.parent)].id, pruned->top);
    EXPECT_EQ(ring.s3(), m.nodes[static_cast<size_t>(*ring.parent)].p3());
    EXPECT_TRUE(ring.tip);
    // The last node is the outer end of the new leaf. It already stands above the ring although no
    // cycle has run since the shoot.
    EXPECT_GT(m.nodes.back().pos.y, ring.pos.y) << "laid out at once";
    growRosette(m, 3);
    EXPECT_EQ(madeNow(m).rings, 0) << "the new trunk has order 1";
    // A dead plant makes nothing, so ids beyond the shoot's seven and another 12 show that the
    // plant grows again.
    EXPECT_GT(m.nextID, next + 7 + 2 * 6);
}

TEST(RosetteGrowTest, TheHabitGrowsThroughItsInterface) {
    GrowthModel direct = test::plantedYucca();
    GrowthModel habit = test::plantedYucca();
    LightField light(Size{400, 400}, 8);
    CycleStats stats;
    for (int c = 0; c < 5; ++c) {
        // The habit's grow does not advance the cycle, so the caller does it first, just as
        // growRosette does.
        ++habit.cycle;
        habit.species.habit.grow(habit, std::ssize(habit.nodes), light, stats);
    }
    growRosette(direct, 5);
    EXPECT_EQ(habit.nodes, direct.nodes);
    EXPECT_EQ(stats.grown, 0) << "the rosette leaves the statistics alone";
    EXPECT_FALSE(habit.species.habit.dropsLeaves());
    EXPECT_FALSE(habit.species.habit.shedsBranches());
}

// Light from the right: new rings lean toward it and young leaves turn their azimuth to it.
TEST(RosetteGrowTest, TheRosetteLeansAndItsLeavesTurnTowardTheLight) {
    GrowthModel m = test::plantedYucca();
    auto field = std::make_shared<LightField>(Size{400, 400}, 8);
    // Darkens the left half of the field to 0.1, which leaves the stronger light on the right.
    for (int64_t row = 0; row < field->rows; ++row)
        for (int64_t col = 0; col < field->cols / 2; ++col)
            field->ambient[static_cast<size_t>(col + row * field->cols)] = 0.1;
    field->updateFar();
    m.stepLight = field;
    const double before = m.nodes[1].yuccaLeaf->azimuth;
    growRosette(m, 30);
    double top = 0;
    for (const Node& n : m.nodes)
        if (!n.removed && n.tip) top = n.heading->x;
    EXPECT_GT(top, 0.05) << "leaning right";
    // Folds the difference into half a turn either way, so an azimuth that passes the full circle
    // does not look like a large turn.
    const double turned = std::remainder(m.nodes[1].yuccaLeaf->azimuth - before, 2 * std::numbers::pi);
    EXPECT_NE(turned, 0);
    // The bound is 1 radian, ten growing cycles of 0.1, although 30 cycles have run.
    EXPECT_LE(std::fabs(turned), 10 * 0.1 + 1e-9) << "at most leafLightTurn per growing cycle";
    EXPECT_EQ(m.inconsistency(), std::nullopt);
}

TEST(RosetteGrowTest, AFarOffScreenPlantGrowsAsOneOnScreen) {
    GrowthModel near = test::plantedYucca();
    GrowthModel far = test::plantedYucca();
    far.translate({6e6, 6e6});
    // The light field covers the window, so the far plant finds no light at all.
    far.stepLight = std::make_shared<LightField>(Size{400, 400}, 8);
    growRosette(near, 30);
    growRosette(far, 30);
    // The positions differ by the shift, so the node counts are compared.
    EXPECT_EQ(far.nodes.size(), near.nodes.size());
    EXPECT_EQ(far.inconsistency(), std::nullopt);
}

// Encoding keeps everything the habit grows from: a stored and restored plant grows on exactly as the
// one that never left memory.
TEST(RosetteGrowTest, AStoredPlantGrowsOnAsTheOneInMemory) {
    GrowthModel straight = test::grownYucca(40);
    // Goes through text and back, so the test also covers how numbers are written and parsed.
    GrowthModel restored = GrowthModel::decode(nlohmann::json::parse(straight.encode().dump()));
    // Each model looks up its own ring, so the cut does not rely on equal indices.
    straight.cut(trunkRingAbove(straight, 30), 0.5);
    restored.cut(trunkRingAbove(restored, 30), 0.5);
    growRosette(straight, 25);
    growRosette(restored, 25);
    // Both are compacted before the comparison, so they are encoded in the same state.
    straight.compactIfNeeded(true);
    restored.compactIfNeeded(true);
    EXPECT_EQ(restored.encode(), straight.encode());
}

}  // namespace
}  // namespace verdany
