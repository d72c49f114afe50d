/*
 * Drives a plant's bloom one cycle at a time and checks its phases, flowers, leaves and events.
 * The tests set the model's cycle themselves and call bloomStep once for it, because the step
 * reads the cycle but does not advance it; bloomSoon sets the planned start so that no test has to
 * wait out the long pause. State lives in the model's optional bloom, which keeps the plan, the
 * running bloom and the fallen flowers, and stays in place after the bloom has ended. Dry, dead or
 * potless plants, early ends and rescaling are variations on the same tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/growth_model.h"
#include "core/model_fixture.h"

namespace verdany {
namespace {

using test::addShoot;
using test::addTrunk;
using test::potted;

// A prunus with five leafy internodes, a cut stub and a shed twig; the last two never flower.
GrowthModel blossomTree() {
    // Nodes get their ids in the order they are added, and the tests use an id as an index into
    // nodes. The trunk is 0 to 2, the side branch 3 and 4, the stub 5 and the shed twig 6, so the
    // flowering nodes are 0 to 4.
    GrowthModel m = potted(Species::prunus());
    addTrunk(m, 3, 10);
    const int64_t side = addShoot(m, 1, {115, 72}, true);
    addShoot(m, side, {125, 78});
    const int64_t stub = addShoot(m, 2, {92, 76}, true);
    m.nodes[static_cast<size_t>(stub)].stub = true;
    const int64_t gone = addShoot(m, 3, {108, 88}, true);
    m.nodes[static_cast<size_t>(gone)].removed = true;
    return m;
}

// Keeps the order in which flowers() lists them, and the comparisons below depend on that order
// too.
std::vector<int64_t> flowerNodes(const GrowthModel& m) {
    std::vector<int64_t> out;
    for (const auto& f : m.flowers()) out.push_back(f.node);
    return out;
}

std::vector<EventKind> kinds(const GrowthModel& m) {
    std::vector<EventKind> out;
    for (const GrowthEvent& e : m.events) out.push_back(e.kind);
    return out;
}

// Follows one bloom from plan to end. With the start at cycle 1, shedding takes cycles 1 and 2,
// cycle 3 is bare, the flowers open over 4 to 6, stand full over 7 to 9, and the leaf return
// begins at 10.
TEST(BloomTest, APrunusBloomRunsItsPhasesCycleByCycle) {
    GrowthModel m = blossomTree();
    const std::vector<int64_t> flowering{0, 1, 2, 3, 4};
    // A value far from 0, so that the reset by the first leaf fall can be seen.
    m.care.sinceFall = 500;
    m.bloomSoon(1);
    ASSERT_TRUE(m.bloom);
    EXPECT_EQ(m.bloom->next, 1);
    EXPECT_EQ(m.bloomPhase(), BloomPhase::leafy);

    struct Row {
        BloomPhase phase;
        double open;  // 0: no flowers
    };
    const Row rows[] = {
        {BloomPhase::shedding, 0},      {BloomPhase::shedding, 0},      {BloomPhase::bare, 0},
        {BloomPhase::opening, 1 / 3.0}, {BloomPhase::opening, 2 / 3.0}, {BloomPhase::opening, 1},
        {BloomPhase::full, 1},          {BloomPhase::full, 1},          {BloomPhase::full, 1},
        {BloomPhase::leafing, 1},
    };
    // rows[c - 1] belongs to cycle c. Openness follows (c - 3) / 3 while the flowers open, which
    // gives 1/3 at cycle 4 and 1 at cycle 6.
    for (int64_t c = 1; c <= 10; ++c) {
        m.cycle = c;
        m.bloomStep();
        const Row& r = rows[c - 1];
        EXPECT_EQ(m.bloomPhase(), r.phase) << "cycle " << c;
        EXPECT_TRUE(m.bloomHalts()) << "cycle " << c;
        if (c == 1) {
            EXPECT_EQ(m.care.sinceFall, 0);
            for (int64_t i : flowering) {
                // The leaves go in two halves chosen by a stable hash of the node id. The early
                // half is bare from cycle 1; the others still hold their old leafUntil of 100 then
                // and lose it in cycle 2.
                const bool early = stableHash01(m.nodes[static_cast<size_t>(i)].id, 204) < 0.5;
                EXPECT_EQ(m.nodes[static_cast<size_t>(i)].leafUntil, early ? 0 : 100) << i;
            }
        }
        // Cycle 10 is left out because the leaf return starts there and a node may already have
        // new leaves.
        if (c >= 2 && c < 10) {
            for (int64_t i : flowering) EXPECT_LT(m.nodes[static_cast<size_t>(i)].leafUntil, c) << i;
        }
        const auto open = m.flowers();
        if (r.open == 0) {
            EXPECT_TRUE(open.empty()) << "cycle " << c;
            continue;
        }
        ASSERT_EQ(flowerNodes(m), flowering) << "cycle " << c;
        for (const auto& f : open) EXPECT_NEAR(f.open, r.open, 1e-12) << "cycle " << c;
    }
    EXPECT_EQ(m.events.size(), 1u);
    // The start is recorded once for the whole bloom, with the number of flowering nodes as its
    // value and no single node.
    EXPECT_EQ(m.events[0], (GrowthEvent{1, EventKind::bloomStart(), std::nullopt, 5.0}));
    EXPECT_EQ(m.bloom->nodes, flowering);
    EXPECT_EQ(m.bloom->leafStart, 10);
    const int64_t span = m.bloom->span;
    EXPECT_TRUE(span == 3 || span == 4);
    // flowers takes a time of its own, so it can be asked for the middle of the opening although
    // the model already stands at cycle 10: (4.5 - 3) / 3 = 0.5.
    ASSERT_EQ(m.flowers(4.5).size(), 5u);
    EXPECT_NEAR(m.flowers(4.5)[0].open, 0.5, 1e-12);

    // Each node leafs again on its own cycle of the leaf return and drops its flower two cycles later.
    std::map<int64_t, int64_t> leafAt;
    int64_t lastFall = 0;
    for (int64_t i : flowering) {
        // The cycle depends on the node id and the bloom, so it can be computed ahead of the steps
        // that act on it. With a span of 3 it lies in 10 to 12, and the last flower falls in 14 at
        // the latest.
        leafAt[i] = m.bloomLeafAt(m.nodes[static_cast<size_t>(i)].id, *m.bloom);
        EXPECT_GE(leafAt[i], 10);
        EXPECT_LE(leafAt[i], 10 + span - 1);
        lastFall = std::max(lastFall, leafAt[i] + 2);
    }
    for (int64_t c = 10; c <= lastFall; ++c) {
        // Cycle 10 was stepped in the loop above and must not be stepped twice.
        if (c > 10) {
            m.cycle = c;
            m.bloomStep();
        }
        // Growth is held back just until the leaf return is over, which can be before the last
        // flowers have fallen.
        EXPECT_EQ(m.bloomHalts(), c < 10 + span) << "cycle " << c;
        for (int64_t i : flowering) {
            const Node& n = m.nodes[static_cast<size_t>(i)];
            if (c >= leafAt[i]) {
                // The new leaves' end is set once, counted from the cycle they came, and later
                // steps must not push it further out.
                EXPECT_EQ(n.leafUntil, leafAt[i] + m.species.leafLife) << i << " at " << c;
            }
            const bool fallen = std::any_of(m.bloom->fallen.begin(), m.bloom->fallen.end(),
                                            [&](const FallenFlower& f) { return f.node == n.id; });
            EXPECT_EQ(fallen, c >= leafAt[i] + 2) << i << " at " << c;
        }
    }
    for (const FallenFlower& f : m.bloom->fallen) {
        const Node& n = m.nodes[static_cast<size_t>(f.node)];
        // The test needs the flower to fall exactly two cycles after its node's leaves, at the
        // place where the node stands.
        EXPECT_EQ(f.cycle, leafAt[f.node] + 2);
        EXPECT_EQ(f.x, n.pos.x);
        EXPECT_EQ(f.y, n.pos.y);
    }
    EXPECT_EQ(kinds(m), (std::vector<EventKind>{EventKind::bloomStart(), EventKind::bloomEnd()}));
    EXPECT_EQ(m.events.back().cycle, lastFall);
    EXPECT_EQ(m.bloomPhase(), BloomPhase::leafy);
    EXPECT_FALSE(m.bloomHalts());
    EXPECT_TRUE(m.flowers().empty());
    EXPECT_EQ(m.bloom->ended, lastFall);
    // The pause of 60 to 70 cycles is counted from the end of this bloom, not from its start.
    EXPECT_GE(m.bloom->next, lastFall + 60);
    EXPECT_LE(m.bloom->next, lastFall + 70);
    EXPECT_EQ(m.bloom->fallen.size(), 5u) << "the fallen flowers stay until the next bloom";
}

// A model without bloom state gets a plan 60 to 70 cycles ahead, here 67 to 77, and no start or
// event yet. An identical plant must arrive at the same plan.
TEST(BloomTest, TheFirstStepOnlyPlansTheBloom) {
    GrowthModel m = blossomTree();
    m.cycle = 7;
    m.bloomStep();
    ASSERT_TRUE(m.bloom);
    EXPECT_FALSE(m.bloom->start);
    EXPECT_GE(m.bloom->next, 67);
    EXPECT_LE(m.bloom->next, 77);
    EXPECT_TRUE(m.events.empty());

    GrowthModel again = blossomTree();
    again.cycle = 7;
    again.bloomStep();
    EXPECT_EQ(again.bloom, m.bloom) << "the wait comes from stable hashes alone";
    EXPECT_EQ(again.rng, m.rng);
}

TEST(BloomTest, ASpeciesWithoutBloomNeverBlooms) {
    GrowthModel m = potted(Species::latifoglia());
    addTrunk(m, 3, 10);
    m.bloomSoon(1);
    // 199 steps are well past the longest wait of 70, so a bloom that was planned by mistake would
    // have begun.
    for (m.cycle = 1; m.cycle < 200; ++m.cycle) m.bloomStep();
    EXPECT_FALSE(m.bloom);
    EXPECT_EQ(m.bloomPhase(), BloomPhase::leafy);
    EXPECT_FALSE(m.bloomHalts());
    EXPECT_TRUE(m.flowers().empty());
    EXPECT_TRUE(m.events.empty());
}

TEST(BloomTest, BloomSoonPlansTheNextCycleAtTheEarliestAndNeverInterrupts) {
    // Zero and negative distances are raised to one cycle, because the current cycle may already
    // have been stepped.
    for (int64_t ahead : {int64_t{0}, int64_t{-5}, int64_t{1}}) {
        GrowthModel m = blossomTree();
        m.cycle = 20;
        m.bloomSoon(ahead);
        EXPECT_EQ(m.bloom->next, 21) << ahead;
    }
    GrowthModel m = blossomTree();
    m.cycle = 20;
    m.bloomSoon(3);
    m.cycle = 23;
    m.bloomStep();
    ASSERT_EQ(m.bloom->start, 23);
    // A copy of the whole state, so that any field bloomSoon touched during a running bloom would
    // show.
    const BloomState underWay = *m.bloom;
    m.bloomSoon(1);
    EXPECT_EQ(*m.bloom, underWay);
}

// An unfit plant keeps its overdue plan instead of getting a new wait, so it blooms in the first
// step after it recovers. The loop leaves the cycle at 5, which is why the start is 5 while next
// is still 1.
TEST(BloomTest, AThirstyOrPotlessPlantWaitsForItsBloom) {
    struct Row {
        const char* name;
        void (*spoil)(GrowthModel&);
        void (*mend)(GrowthModel&);
    };
    const Row rows[] = {
        {"dry", [](GrowthModel& m) { m.care.water = 0; }, [](GrowthModel& m) { m.care.water = 0.5; }},
        {"dead", [](GrowthModel& m) { m.dead = true; }, [](GrowthModel& m) { m.dead = false; }},
        {"potless", [](GrowthModel& m) { m.potless = true; }, [](GrowthModel& m) { m.potless = false; }},
        {"broken pot", [](GrowthModel& m) { m.potBroken = true; },
         [](GrowthModel& m) { m.potBroken = false; }},
    };
    for (const Row& r : rows) {
        GrowthModel m = blossomTree();
        m.bloomSoon(1);
        r.spoil(m);
        for (m.cycle = 1; m.cycle <= 4; ++m.cycle) m.bloomStep();
        EXPECT_FALSE(m.bloom->start) << r.name;
        EXPECT_EQ(m.bloom->next, 1) << r.name;
        r.mend(m);
        m.bloomStep();
        EXPECT_EQ(m.bloom->start, 5) << r.name;
    }
}

// The bloom is broken off at different phases. Cycles 2 and 3 come before any flower is open, so
// the fallen entries have no position; at 4 and 8 the flowers hang on the tree and their places
// are kept.
TEST(BloomTest, ThirstSkipsTheBloomAndDropsEveryFlowerAtOnce) {
    struct Row {
        int64_t dryAt;
        bool placed;  // flowers open when the bloom is skipped fall where they hung
    };
    for (const Row& r : {Row{2, false}, Row{3, false}, Row{4, true}, Row{8, true}}) {
        GrowthModel m = blossomTree();
        m.bloomSoon(1);
        for (m.cycle = 1; m.cycle < r.dryAt; ++m.cycle) m.bloomStep();
        m.care.water = 0;
        m.bloomStep();
        EXPECT_TRUE(m.bloom->skipped) << r.dryAt;
        EXPECT_FALSE(m.bloomHalts()) << r.dryAt;
        EXPECT_EQ(m.bloom->leafStart, r.dryAt);
        EXPECT_TRUE(m.flowers().empty());
        ASSERT_EQ(m.bloom->fallen.size(), 5u) << r.dryAt;
        for (const FallenFlower& f : m.bloom->fallen) {
            EXPECT_EQ(f.cycle, r.dryAt);
            EXPECT_EQ(f.x.has_value(), r.placed) << r.dryAt;
            EXPECT_EQ(f.y.has_value(), r.placed) << r.dryAt;
        }
        // All flowers are down at once, so the end no longer waits two cycles for them and comes
        // with the last cycle of the leaf return, which now starts at dryAt. For dryAt 4 and span
        // 3 that is cycle 6.
        const int64_t end = r.dryAt + m.bloom->span - 1;
        for (++m.cycle; m.cycle <= end; ++m.cycle) m.bloomStep();
        EXPECT_EQ(kinds(m), (std::vector<EventKind>{EventKind::bloomStart(), EventKind::bloomSkipped(),
                                                    EventKind::bloomEnd()}))
            << r.dryAt;
        EXPECT_EQ(m.bloom->ended, end) << r.dryAt;
        for (int64_t i = 0; i < 5; ++i)
            EXPECT_GE(m.nodes[static_cast<size_t>(i)].leafUntil, end) << "leaves come back after a skip";
    }
}

TEST(BloomTest, ABloomWithoutFlowersLeftEndsWithItsLeafReturn) {
    GrowthModel m = blossomTree();
    m.bloomSoon(1);
    for (m.cycle = 1; m.cycle <= 9; ++m.cycle) m.bloomStep();
    // Turning every flowering node into a stub leaves nothing to fall. The end then has to come
    // from the leaf return alone, at cycle 12 or 13, or the bloom would stay open.
    for (int64_t i = 0; i < 5; ++i) m.nodes[static_cast<size_t>(i)].stub = true;
    m.bloomStep();  // cycle 10: the leaf return begins
    const int64_t end = 10 + m.bloom->span - 1;
    for (++m.cycle; m.cycle < end; ++m.cycle) {
        m.bloomStep();
        EXPECT_TRUE(m.bloom->start) << m.cycle;
    }
    m.bloomStep();
    EXPECT_FALSE(m.bloom->start);
    EXPECT_EQ(m.bloom->ended, end);
}

TEST(BloomTest, ARescaledPlantDropsItsFlowersWhereTheyHang) {
    GrowthModel m = blossomTree();
    m.bloomSoon(1);
    std::map<int64_t, int64_t> leafAt;
    // The start is still empty before the first step, so the first part of the condition carries
    // the loop into the bloom and the second stops it when the bloom ends.
    for (m.cycle = 1; m.cycle <= 20 && (m.cycle < 10 || m.bloom->start); ++m.cycle) {
        m.bloomStep();
        // Rescale between the first fall and the last.
        if (m.bloom->fallen.size() >= 1 && m.bloom->fallen.size() < 5 && m.scale == 1) m.setScale(1.6);
    }
    ASSERT_EQ(m.scale, 1.6) << "the fixture rescales mid-fall";
    ASSERT_EQ(m.bloom->fallen.size(), 5u);
    for (const FallenFlower& f : m.bloom->fallen) {
        const Node& n = m.nodes[static_cast<size_t>(f.node)];
        EXPECT_NEAR(*f.x, n.pos.x, 1e-9) << f.node;
        EXPECT_NEAR(*f.y, n.pos.y, 1e-9) << f.node;
    }
}

// Text and phase must convert both ways without loss. The match is case-sensitive, and an unknown
// name gives an empty result instead of a default phase.
TEST(BloomTest, PhasesKeepTheirNames) {
    for (BloomPhase p : {BloomPhase::leafy, BloomPhase::shedding, BloomPhase::bare, BloomPhase::opening,
                         BloomPhase::full, BloomPhase::leafing})
        EXPECT_EQ(bloomPhaseFromString(toString(p)), p);
    EXPECT_STREQ(toString(BloomPhase::opening), "opening");
    EXPECT_FALSE(bloomPhaseFromString("Leafy"));
}

}  // namespace
}  // namespace verdany
