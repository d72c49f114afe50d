/*
 * Covers what neglect does to a plant and its pot, and what moving or rescaling it must carry
 * along. Models are brought straight to the state of interest by setting roots, care counters or
 * cycle, then a single call such as growRoots, careDamage, pour or setScale is made and the fields
 * and recorded events are compared. The pot tests rest on the ratio of roots to capacity and the
 * age of the crack. The drought tests repeat the model's hash rules to predict which leaves and
 * buds go, and the place tests use a base at (100, 50) to keep the sums simple.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/growth_model.h"
#include "core/model_fixture.h"

namespace verdany {
namespace {

using test::addShoot;
using test::addTrunk;
using test::potted;

// Picks one kind and keeps the order of recording, so both the number of events and the latest one
// can be checked.
std::vector<GrowthEvent> eventsOf(const GrowthModel& m, const EventKind& kind) {
    std::vector<GrowthEvent> out;
    for (const GrowthEvent& e : m.events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

// Roots grow by one per cycle into a pot of capacity 10.
GrowthModel rootedModel() {
    GrowthModel m = potted();
    addTrunk(m, 1, 10);
    // With exponent 1 and factor 1 a call adds exactly the leaf count it is given: growRoots(1)
    // adds one root and growRoots(0) adds none but still checks the pot.
    m.species.rootsLeafExponent = 1;
    m.species.rootsPerLeaf = 1;
    m.potCapacity = 10;
    return m;
}

// With one root per cycle the fill reaches 8 / 10 at cycle 8 and the pot cracks. The break waits
// for the crack to be 14 cycles old, at cycle 22, although the pot has been overfull since cycle
// 11.
TEST(PotTest, RootsCrackThePotOnceAndBreakItFourteenCyclesLaterAtTheEarliest) {
    GrowthModel m = rootedModel();
    for (int i = 0; i < 40; ++i) {
        ++m.cycle;
        m.growRoots(1);
        if (m.cycle < 8) {
            EXPECT_FALSE(m.potCrackedAt) << m.cycle;
        }
        if (m.cycle < 22) {
            EXPECT_FALSE(m.potBroken) << m.cycle;
        }
    }
    EXPECT_EQ(m.potCrackedAt, 8);
    EXPECT_TRUE(m.potBroken);
    EXPECT_EQ(m.roots, 40) << "roots go on growing in a broken pot";

    const auto cracked = eventsOf(m, EventKind::potCracked());
    // The crack condition holds in every later cycle too, so a single event shows that it is
    // recorded on the change and not on each check.
    ASSERT_EQ(cracked.size(), 1u);
    EXPECT_EQ(cracked[0].cycle, 8);
    EXPECT_FALSE(cracked[0].node);
    EXPECT_FALSE(cracked[0].value);
    const auto broken = eventsOf(m, EventKind::potBroken());
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].cycle, 22);
}

TEST(PotTest, APotFilledAtOnceCracksFirstAndBreaksLater) {
    GrowthModel m = rootedModel();
    // Fill 5 is far beyond both limits from the start, which leaves the crack's age as the one
    // thing that delays the break: 3 + 14 = 17.
    m.roots = 50;
    m.cycle = 3;
    m.growRoots(0);
    EXPECT_EQ(m.potCrackedAt, 3);
    EXPECT_FALSE(m.potBroken) << "a crack and a break never fall in one cycle";
    m.cycle = 16;
    m.growRoots(0);
    EXPECT_FALSE(m.potBroken);
    m.cycle = 17;
    m.growRoots(0);
    EXPECT_TRUE(m.potBroken);
}

// Without a capacity there is no fill to compare, and a plant out of its pot has nothing to crack.
// Roots still grow in both cases: 100 + 1 + 1 = 102.
TEST(PotTest, RootsCrackNothingWithoutACapacityOrOutOfThePot) {
    GrowthModel m = rootedModel();
    m.potCapacity.reset();
    m.roots = 100;
    m.growRoots(1);
    EXPECT_FALSE(m.potCrackedAt);
    EXPECT_EQ(m.potFill(), 0);

    m.potCapacity = 10;
    m.potless = true;
    m.growRoots(1);
    EXPECT_FALSE(m.potCrackedAt);
    EXPECT_EQ(m.roots, 102);
}

TEST(PotTest, RootGrowthFollowsTheLeafExponent) {
    GrowthModel m = rootedModel();
    m.species.rootsLeafExponent = 0.5;
    m.species.rootsPerLeaf = 0.25;
    m.growRoots(16);
    // 0.25 * 16^0.5 = 0.25 * 4 = 1.
    EXPECT_DOUBLE_EQ(m.roots, 1.0);
}

// Progress is the smaller of two shares: the crack's age over 14 cycles and the fill's way from
// 0.8 to 1. A broken pot counts as 1 whatever the rest says, and a missing crack or capacity as 0.
TEST(PotTest, CrackProgress) {
    struct Row {
        const char* name;
        std::optional<double> capacity;
        double roots;
        std::optional<int64_t> crackedAt;
        bool broken;
        int64_t cycle;
        double expected;
    };
    // By age: (17 - 10) / 14 = 0.5 with the fill at its end. By fill: (0.85 - 0.8) / 0.2 = 0.25
    // with the age far past 14.
    const Row rows[] = {
        {"no crack", 10, 9, std::nullopt, false, 5, 0},     {"broken", 10, 9, 0, true, 5, 1},
        {"limited by age", 10, 10, 10, false, 17, 0.5},     {"limited by fill", 10, 8.5, 0, false, 100, 0.25},
        {"full and old", 10, 20, 0, false, 100, 1},         {"just cracked", 10, 9, 4, false, 4, 0},
        {"no capacity", std::nullopt, 9, 0, false, 100, 0},
    };
    for (const Row& r : rows) {
        GrowthModel m = rootedModel();
        m.potCapacity = r.capacity;
        m.roots = r.roots;
        m.potCrackedAt = r.crackedAt;
        m.potBroken = r.broken;
        m.cycle = r.cycle;
        EXPECT_NEAR(m.potCrackProgress(), r.expected, 1e-12) << r.name;
    }
}

// The first argument chooses water or nutrients. The result is the amount asked for, not the part
// that fitted: 0.95 + 0.3 stops at 1 and still returns 0.3.
TEST(PotTest, PouringGivesWhatWasAskedUnlessThePotCannotHoldIt) {
    GrowthModel m = rootedModel();
    m.care.water = 0.95;
    m.care.nutrients = 0.2;
    EXPECT_EQ(m.pour(true, 0.3), 0.3);
    EXPECT_EQ(m.care.water, 1);
    EXPECT_EQ(m.pour(false, 0.3), 0.3);
    EXPECT_DOUBLE_EQ(m.care.nutrients, 0.5);
    // Amounts of zero, below zero or not a number are turned down with 0, so they cannot lower or
    // spoil the store.
    EXPECT_EQ(m.pour(true, 0), 0);
    EXPECT_EQ(m.pour(true, -1), 0);
    EXPECT_EQ(m.pour(true, std::nan("")), 0);
    EXPECT_TRUE(m.events.empty()) << "the caller records the watering";

    struct Row {
        const char* name;
        bool broken, potless;
    };
    for (const Row& r : {Row{"broken pot", true, false}, Row{"out of the pot", false, true}}) {
        GrowthModel p = rootedModel();
        p.potBroken = r.broken;
        p.potless = r.potless;
        p.care.water = 0.1;
        p.care.nutrients = 0.1;
        // A pot that holds nothing returns 0 and leaves both stores as they were, so a caller can
        // tell that nothing was poured.
        EXPECT_EQ(p.pour(true, 0.5), 0) << r.name;
        EXPECT_EQ(p.pour(false, 0.5), 0) << r.name;
        EXPECT_EQ(p.care.water, 0.1) << r.name;
        EXPECT_EQ(p.care.nutrients, 0.1) << r.name;
    }
}

TEST(PotTest, RepotAndUnpotRecordThemselvesAndUndoThroughThePotState) {
    GrowthModel m = rootedModel();
    m.cycle = 30;
    m.roots = 9;
    m.potCrackedAt = 20;
    m.potBroken = true;
    m.care.water = 0.7;
    m.care.nutrients = 0.6;
    // Taken before both changes, so one restore has to undo the repotting and the unpotting
    // together.
    const GrowthModel::PotState before = m.potState();

    m.repot(25);
    EXPECT_EQ(m.potCapacity, 25);
    EXPECT_FALSE(m.potCrackedAt);
    EXPECT_FALSE(m.potBroken);
    EXPECT_EQ(m.roots, 9) << "roots move into the new pot";
    ASSERT_EQ(m.events.size(), 1u);
    EXPECT_EQ(m.events[0], (GrowthEvent{30, EventKind::repotted(), std::nullopt, std::nullopt}));

    m.unpot();
    EXPECT_TRUE(m.potless);
    // Out of the pot there is no soil to hold anything, so both stores are emptied; the saved
    // state is what brings them back.
    EXPECT_EQ(m.care.water, 0);
    EXPECT_EQ(m.care.nutrients, 0);
    ASSERT_EQ(m.events.size(), 2u);
    EXPECT_EQ(m.events[1].kind, EventKind::unpotted());

    m.restorePot(before);
    EXPECT_EQ(m.potCapacity, 10);
    EXPECT_EQ(m.potCrackedAt, 20);
    EXPECT_TRUE(m.potBroken);
    EXPECT_FALSE(m.potless);
    EXPECT_EQ(m.care.water, 0.7);
    EXPECT_EQ(m.care.nutrients, 0.6);
    EXPECT_EQ(m.events.size(), 2u) << "undo leaves the history alone";
}

// Sets the roots from a share of the capacity and keeps the crack in step with it: 0.9 * 10 = 9
// roots are past the cracking point of 0.8, so a crack dates from the current cycle, and 0.5 takes
// it away again.
TEST(PotTest, SetPotFillStartsOrClearsTheCrack) {
    GrowthModel m = rootedModel();
    m.cycle = 12;
    m.setPotFill(0.9);
    EXPECT_DOUBLE_EQ(m.roots, 9);
    EXPECT_EQ(m.potCrackedAt, 12);
    m.cycle = 15;
    m.setPotFill(1.2);
    EXPECT_EQ(m.potCrackedAt, 12) << "an older crack keeps its date";
    m.setPotFill(0.5);
    EXPECT_FALSE(m.potCrackedAt);
    m.setPotFill(-1);
    EXPECT_EQ(m.roots, 0);
    m.setPotFill(std::nan(""));
    EXPECT_EQ(m.roots, 0);
    m.potBroken = true;
    m.setPotFill(0.1);
    EXPECT_TRUE(m.potBroken) << "only repotting mends a broken pot";

    m.potCapacity.reset();
    m.setPotFill(0.9);
    // The 1 is left from the fill of 0.1 above: without a capacity the call has nothing to
    // multiply by and changes neither roots nor crack.
    EXPECT_DOUBLE_EQ(m.roots, 1);
    EXPECT_FALSE(m.potCrackedAt);
}

// A trunk of three internodes and a side branch of two, every node with a tip and two lateral buds.
GrowthModel thirstyTree(const Species& species = Species::latifoglia()) {
    GrowthModel m = potted(species);
    const int64_t top = addTrunk(m, 3, 10);
    const int64_t side = addShoot(m, 1, {120, 75}, true);
    addShoot(m, side, {130, 80});
    (void)top;
    m.cycle = 50;
    // Ten cycles past the present, so every node counts as in leaf until a test or careDamage says
    // otherwise.
    for (Node& n : m.nodes) n.leafUntil = 60;
    m.care.severity = 1;
    m.care.thirst = 1;
    return m;
}

// A node loses its leaves when its hash lies above 1 - share, so the same nodes go first at any
// share and a larger share adds others to them.
TEST(DroughtTest, LeavesFallByTheirHashOnceTheDrySpellBegins) {
    GrowthModel m = thirstyTree();
    m.care.riseDays = 8;
    m.care.dryDays = 2;
    const double share = m.care.leafFall();
    ASSERT_NEAR(share, 0.5, 1e-12) << "half way through the fall";
    // Cycle 50 - 101 = -51 is just under the limit of cycle - 100 = -50, below which a node no
    // longer counts as having leaves to lose.
    m.nodes[4].leafUntil = m.cycle - 101;  // bare for long: not counted again

    int64_t expected = 0;
    std::vector<int64_t> before;
    // careDamage overwrites leafUntil, so the old values are saved first to decide which nodes
    // should have been hit.
    for (const Node& n : m.nodes) before.push_back(n.leafUntil);
    m.careDamage();
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const Node& n = m.nodes[i];
        const bool hit = before[i] >= m.cycle - 100 && stableHash01(n.id, 91) > 1 - share;
        // A fallen node is set 1000 cycles back, far below the limit of 100, so later calls do not
        // count its leaves again.
        EXPECT_EQ(n.leafUntil, hit ? m.cycle - 1000 : before[i]) << i;
        expected += hit;
    }
    ASSERT_EQ(expected, 1) << "the fixture has one node whose hash lets its leaves fall";
    const auto fell = eventsOf(m, EventKind::leavesFell());
    ASSERT_EQ(fell.size(), 1u);
    EXPECT_EQ(fell[0].value, 1.0);
    EXPECT_EQ(m.care.sinceFall, 0);

    m.care.severity = 1;
    // Node 4 stays out of the loop below, because its own leafUntil was already past the limit and
    // is left as it was.
    m.care.dryDays = 4;  // every leaf falls
    m.careDamage();
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(m.nodes[i].leafUntil, m.cycle - 1000);
}

// The ivy has a full leafFall share of 1, so its leaves are spared by the species' habit and not
// because the drought is too mild.
TEST(DroughtTest, OnlyBranchSheddingHabitsDropLeavesFromThirst) {
    GrowthModel m = thirstyTree(Species::edera());
    m.care.riseDays = 1;
    m.care.dryDays = 5;
    ASSERT_EQ(m.care.leafFall(), 1);
    m.careDamage();
    for (const Node& n : m.nodes) EXPECT_EQ(n.leafUntil, 60);
    EXPECT_TRUE(m.events.empty());
}

TEST(DroughtTest, BudsDryFromTheTopDownAndTheStarvedPlantDiesOnce) {
    GrowthModel m = thirstyTree();
    // The share of dead buds grows by a tenth per day after the grace period. With 15 buds, 0.3 *
    // 15 = 4.5 is rounded up to 5.
    m.care.starveDays = m.care.starveGrace + 3;  // 30 % of the buds
    // Five internodes with a tip and two side buds each.
    const int64_t total = 15;

    // The keys the buds are ranked by: the top of each internode with a jitter, side buds just below.
    struct Key {
        double key;
        int64_t node;
        int bud;  // -1 the tip
    };
    std::vector<Key> keys;
    for (const Node& n : m.nodes) {
        const double k = n.pos.y + 3 * m.species.internodeLength * stableHash01(n.id, 17);
        keys.push_back({k, n.id, -1});
        keys.push_back({k - 1, n.id, 0});
        keys.push_back({k - 1, n.id, 1});
    }
    // The two side buds of a node share one key, and if the cut falls between them their order
    // decides. A stable sort keeps bud 0 ahead of bud 1, as they were added.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.key > b.key; });

    m.careDamage();
    const int64_t first = static_cast<int64_t>(std::ceil(0.3 * total));
    for (size_t i = 0; i < keys.size(); ++i) {
        const Node& n = m.nodes[static_cast<size_t>(keys[i].node)];
        const Bud& b = keys[i].bud < 0 ? *n.tip : n.buds[static_cast<size_t>(keys[i].bud)];
        EXPECT_EQ(b.isDead(), static_cast<int64_t>(i) < first) << i;
    }
    auto dried = eventsOf(m, EventKind::budsDied());
    ASSERT_EQ(dried.size(), 1u);
    EXPECT_EQ(dried[0].value, static_cast<double>(first));
    EXPECT_FALSE(m.dead);

    m.care.starveDays = m.care.starveGrace + 5;  // half: only the newly dried ones are counted
    m.careDamage();
    dried = eventsOf(m, EventKind::budsDied());
    ASSERT_EQ(dried.size(), 2u);
    // Half of 15 rounds up to 8, of which 5 were dead before, so the event reports 3.
    EXPECT_EQ(dried[1].value, static_cast<double>(8 - first));

    m.care.starveDays = m.care.starveGrace + m.care.starveSpan;
    m.careDamage();
    EXPECT_TRUE(m.dead);
    // Further days of hunger after death must not record the death or the dead buds again. Three
    // bud events remain, one for each stage above.
    for (int i = 0; i < 5; ++i) {
        ++m.care.starveDays;
        m.careDamage();
    }
    EXPECT_EQ(eventsOf(m, EventKind::died()).size(), 1u);
    EXPECT_EQ(eventsOf(m, EventKind::budsDied()).size(), 3u);
}

// With no buds to count, a share of dead buds has no meaning, so death comes on the first day past
// the grace period. On the last day of grace the plant still lives.
TEST(DroughtTest, APlantWithoutBudsDiesAsSoonAsBudDeathApplies) {
    GrowthModel m = thirstyTree();
    for (Node& n : m.nodes) {
        n.tip.reset();
        n.buds.clear();
    }
    m.care.starveDays = m.care.starveGrace;
    m.careDamage();
    EXPECT_FALSE(m.dead);
    m.care.starveDays += 1;
    m.careDamage();
    EXPECT_TRUE(m.dead);
    EXPECT_EQ(m.events.back(), (GrowthEvent{m.cycle, EventKind::died(), std::nullopt, std::nullopt}));
    EXPECT_TRUE(eventsOf(m, EventKind::budsDied()).empty());
}

TEST(DroughtTest, MildNeglectNeverKills) {
    GrowthModel m = thirstyTree();
    // At this severity even 100 starved days, far beyond the time that kills above, leave every
    // tip alive.
    m.care.severity = 0.49;
    m.care.starveDays = 100;
    m.careDamage();
    EXPECT_FALSE(m.dead);
    for (const Node& n : m.nodes) EXPECT_FALSE(n.tip->isDead());
}

// Everything kept in screen coordinates has to move by the same offset, or leaves, wall and fallen
// flowers would part from the plant. The wall is a single x, so 130 becomes 135 and the shift of
// -2 does not touch it.
TEST(PlaceTest, TranslateMovesThePlantAndWhatItLaidOut) {
    GrowthModel m = potted();
    addTrunk(m, 2, 10);
    m.nodes[1].removed = true;
    IvyNode climbing(IvyNode::Mode::climb, 0);
    climbing.wall = 130;
    m.nodes[0].ivy = climbing;
    BloomState bloom;
    bloom.fallen = {{0, 3, 104.0, 70.0}, {1, 3, std::nullopt, std::nullopt}};
    m.bloom = bloom;

    m.translate({5, -2});
    EXPECT_EQ(m.base, (Point{105, 48}));
    EXPECT_EQ(m.nodes[0].start, (Point{105, 48}));
    EXPECT_EQ(m.nodes[1].pos, (Point{105, 68})) << "removed nodes move too";
    EXPECT_EQ(m.nodes[0].ivy->wall, 135);
    EXPECT_EQ(m.bloom->fallen[0].x, 109);
    EXPECT_EQ(m.bloom->fallen[0].y, 68);
    // A flower that fell without a place must not gain one by the move.
    EXPECT_FALSE(m.bloom->fallen[1].x);

    // One bad coordinate rejects the whole move, so the valid y does not shift alone.
    m.translate({std::nan(""), 0});
    EXPECT_EQ(m.base, (Point{105, 48}));
}

// A point keeps its direction from the base and its distance is multiplied: (110, 58) is 10 right
// and 8 up of (100, 50) and goes to (120, 66). Widths and depths are plain lengths and simply
// double.
TEST(PlaceTest, SetScaleScalesAboutTheBaseOnce) {
    GrowthModel m = potted();
    addTrunk(m, 2, 10);
    addShoot(m, 0, {110, 58}, true);
    m.nodes[2].z0 = 1;
    m.nodes[2].z = 3;

    m.setScale(2);
    EXPECT_EQ(m.scale, 2);
    EXPECT_EQ(m.nodes[0].start, (Point{100, 50}));
    EXPECT_EQ(m.nodes[1].pos, (Point{100, 90}));
    EXPECT_EQ(m.nodes[2].pos, (Point{120, 66}));
    EXPECT_EQ(m.nodes[2].width, 2);
    EXPECT_EQ(m.nodes[2].z0, 2);
    EXPECT_EQ(m.nodes[2].z, 6);

    // The argument is the plant's total scale and not a further factor. A difference as small as
    // 1e-7 is ignored, and so are values that are not positive and finite.
    m.setScale(2 + 1e-7);
    m.setScale(0);
    m.setScale(-1);
    m.setScale(std::nan(""));
    m.setScale(INFINITY);
    EXPECT_EQ(m.scale, 2);
    EXPECT_EQ(m.nodes[1].pos, (Point{100, 90}));
}

// Lengths stored apart from the node positions need scaling too, since the habits use them to lay
// the plant out again. Positions go about the base, such as the wall at 100 + 30 * 1.5 = 145,
// while ring and leaf sizes are just multiplied.
TEST(PlaceTest, SetScaleCarriesTheLengthsTheHabitsLayOutAgain) {
    GrowthModel m = potted(Species::yucca());
    addTrunk(m, 2, 10);
    YuccaRing ring;
    ring.width = 6;
    ring.fused = 1.5;
    m.nodes[0].yuccaRing = ring;
    YuccaLeaf leaf;
    leaf.length = 48;
    leaf.width = 6;
    leaf.cutLength = 4;
    m.nodes[1].yuccaLeaf = leaf;
    IvyNode climbing(IvyNode::Mode::climb, 0);
    climbing.wall = 130;
    climbing.on = Point{300, 300};
    m.nodes[1].ivy = climbing;
    BloomState bloom;
    bloom.fallen = {{1, 3, 110.0, 70.0}};
    m.bloom = bloom;
    m.potSize = Size{40, 30};

    m.setScale(1.5);
    EXPECT_EQ(m.nodes[0].yuccaRing->width, 9);
    EXPECT_EQ(m.nodes[0].yuccaRing->fused, 2.25);
    EXPECT_EQ(m.nodes[1].yuccaLeaf->length, 72);
    EXPECT_EQ(m.nodes[1].yuccaLeaf->width, 9);
    EXPECT_EQ(m.nodes[1].yuccaLeaf->cutLength, 6);
    EXPECT_EQ(m.nodes[1].ivy->wall, 145);
    EXPECT_EQ(m.nodes[1].ivy->on, (Point{300, 300})) << "icons stay where they are";
    EXPECT_EQ(m.bloom->fallen[0].x, 115);
    EXPECT_EQ(m.bloom->fallen[0].y, 80);
    EXPECT_EQ(m.potSize, (Size{40, 30})) << "the pot keeps its kind's size";
}

}  // namespace
}  // namespace verdany
