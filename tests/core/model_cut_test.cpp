/*
 * Follows a plant through cutting, undoing a cut, shedding and the revival of a dead plant as a
 * stump. Small hand-built trees with known coordinates let each result be worked out by hand.
 * Removal only flags nodes and unlinks them from their parent, so indices stay usable after a cut.
 * For a revival, stumpPlan finds where the trunk ends, gardenerCuts lists the cuts that follow
 * from it, gardenerPrune carries them out on a dead plant, and gardenerShoot then takes the id
 * that the pruning returned.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/model_fixture.h"

namespace verdany {
namespace {

using test::addShoot;
using test::addTrunk;
using test::potted;

// A trunk of six 10-point internodes (indices 0..5); node 4 carries a side branch 6 -> 7 and a
// second side shoot 8; node 5 carries a side shoot 9.
GrowthModel branchyTree() {
    // The base is at (100, 50), so trunk node i ends at y = 60 + 10 * i. Indices and ids both
    // follow the order of insertion, and nextID ends at 10.
    GrowthModel m = potted();
    addTrunk(m, 6, 10);
    const int64_t side = addShoot(m, 4, {115, 104}, true);
    addShoot(m, side, {125, 110});
    addShoot(m, 4, {88, 102}, true);
    addShoot(m, 5, {106, 115}, true);
    return m;
}

TEST(CutTest, SubtreeRunsDepthFirstLateralsFromTheLastAxisChildLast) {
    GrowthModel m = branchyTree();
    // After node 4 comes its last lateral 8, then lateral 6 with its own child 7, and last the
    // axis child 5 with its shoot 9.
    EXPECT_EQ(m.subtree(4), (std::vector<int64_t>{4, 8, 6, 7, 5, 9}));
    EXPECT_EQ(m.subtree(7), (std::vector<int64_t>{7}));

    // The count covers 6 and 7. The parent forgets 6, and a second removal of the same node finds
    // nothing and returns 0.
    EXPECT_EQ(m.removeSubtree(6), 2);
    EXPECT_EQ(m.nodes[4].laterals, (std::vector<int64_t>{8}));
    EXPECT_TRUE(m.nodes[7].removed);
    EXPECT_EQ(m.subtree(4), (std::vector<int64_t>{4, 8, 5, 9}));
    EXPECT_TRUE(m.subtree(6).empty());
    EXPECT_EQ(m.removeSubtree(6), 0);

    EXPECT_EQ(m.removeSubtree(5), 2);
    EXPECT_FALSE(m.nodes[4].axisChild);
    EXPECT_EQ(m.alive(), 6);
}

TEST(CutTest, ACutKeepsATenthAtLeastAndTakesEverythingAbove) {
    GrowthModel m = branchyTree();
    m.nodes[4].z0 = 2;
    m.nodes[4].z = 6;
    // The fraction 0 is raised to 0.1: y goes from 90 to 90 + 0.1 * 10 = 91, and z to 2 + 0.1 * (6
    // - 2) = 2.4. The result 6 counts the shortened node itself with the five removed ones, 5 to
    // 9, so five of ten stay alive.
    EXPECT_EQ(m.cut(4, 0), 6);
    const Node& n = m.nodes[4];
    EXPECT_EQ(n.start, (Point{100, 90}));
    EXPECT_NEAR(n.pos.y, 91, 1e-12);
    EXPECT_NEAR(*n.z, 2.4, 1e-12);
    EXPECT_TRUE(n.stub);
    EXPECT_FALSE(n.tip);
    EXPECT_TRUE(n.buds.empty());
    EXPECT_EQ(n.leafUntil, 0);
    EXPECT_FALSE(n.axisChild);
    EXPECT_TRUE(n.laterals.empty());
    EXPECT_EQ(m.alive(), 5);
    ASSERT_EQ(m.events.size(), 1u);
    EXPECT_EQ(m.events[0], (GrowthEvent{0, EventKind::cut(), 4, 0.0})) << "the fraction asked for is kept";

    // The fraction applies to what is left: the stub runs from 90 to 91, and half of that ends at
    // 90.5.
    EXPECT_EQ(m.cut(4, 0.5), 1) << "a second cut only shortens the stub";
    EXPECT_NEAR(m.nodes[4].pos.y, 90.5, 1e-12);
    EXPECT_EQ(m.events.size(), 2u);

    EXPECT_EQ(m.cut(5, 0.5), 0) << "a removed node cannot be cut";
    EXPECT_EQ(m.events.size(), 2u);

    GrowthModel other = branchyTree();
    // NaN is refused and records no event. A fraction of 3 is limited to 1 for the position, while
    // the event keeps the 3.
    EXPECT_EQ(other.cut(9, std::nan("")), 0);
    EXPECT_EQ(other.cut(9, 3), 1);
    EXPECT_EQ(other.nodes[9].pos, (Point{106, 115})) << "a cut never lengthens its node";
    ASSERT_EQ(other.events.size(), 1u);
    EXPECT_EQ(other.events[0].value, 3.0);
}

TEST(CutTest, TheFirstFourTrunkInternodesCannotBeCut) {
    GrowthModel m = branchyTree();
    const GrowthModel::Snapshot before = m.snapshot();
    for (int64_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(m.isProtected(i)) << i;
        EXPECT_EQ(m.cut(i, 0.5), 0) << i;
    }
    EXPECT_EQ(m.nodes, before.nodes);
    EXPECT_TRUE(m.events.empty());
    EXPECT_FALSE(m.isProtected(4));
    EXPECT_FALSE(m.isProtected(6));
}

TEST(CutTest, RestoreUndoesACutWithItsEventsAndGenerator) {
    GrowthModel m = branchyTree();
    m.cycle = 12;
    m.rootReserve = 3.5;
    // This event precedes the snapshot and has to survive the restore, while the one recorded by
    // the cut has to go.
    m.record({11, EventKind::water(), std::nullopt, 0.3});
    m.bloom = BloomState{};
    m.rng.next();
    const GrowthModel::Snapshot before = m.snapshot();
    const NodeList nodes = m.nodes;

    m.cut(4, 0.3);
    m.rng.next();
    m.cycle = 13;
    m.nextID = 99;
    m.rootReserve = 1;
    m.base = {0, 0};
    m.bloom.reset();
    m.care.water = 0.9;

    m.restore(before);
    EXPECT_EQ(m.nodes, nodes);
    ASSERT_EQ(m.events.size(), 1u);
    EXPECT_EQ(m.events[0].kind, EventKind::water());
    EXPECT_EQ(m.rng, before.rng);
    EXPECT_EQ(m.cycle, 12);
    EXPECT_EQ(m.nextID, 10);
    EXPECT_EQ(m.rootReserve, 3.5);
    EXPECT_EQ(m.base, (Point{100, 50}));
    EXPECT_TRUE(m.bloom);
    EXPECT_EQ(m.care.water, 0.9) << "care is not part of the undo";
}

TEST(CutTest, ShedsNextMarksTheBranchesAboutToBeShed) {
    GrowthModel m = branchyTree();
    m.species.shedPatience = 4;
    // Patience differs from node to node through a hash of its id: a hash of 0.5 would give 4 + 3
    // = 7. A node is marked when one more starving step reaches its patience, so node 6 is marked
    // and node 8, two short, is not.
    auto patience = [&](int64_t id) { return 4 + static_cast<int64_t>(6 * stableHash01(id, 5)); };
    m.nodes[6].starving = patience(m.nodes[6].id) - 1;
    m.nodes[8].starving = patience(m.nodes[8].id) - 2;
    std::vector<bool> expected(m.nodes.size(), false);
    // Node 7 has no count of its own here; it is marked because it falls with node 6.
    expected[6] = expected[7] = true;
    EXPECT_EQ(m.shedsNext(), expected);

    m.species.crowdShed = CrowdShed{};
    const int64_t crowdPatience = 6 + static_cast<int64_t>(6 * stableHash01(m.nodes[9].id, 9));
    m.nodes[9].crowded = crowdPatience - 1;
    expected[9] = true;
    EXPECT_EQ(m.shedsNext(), expected);

    BloomState holding;
    holding.start = 0;
    m.bloom = holding;
    EXPECT_EQ(m.shedsNext(), std::vector<bool>(m.nodes.size(), false)) << "a bloom holds its leaves";
    // Without leafStart the bloom holds the leaves with no end. With leafStart 0 and span 3 it
    // holds them at cycle 2 and lets go at cycle 3; a skipped bloom does not hold them even at
    // cycle 0.
    m.bloom->leafStart = 0;
    m.bloom->span = 3;
    m.cycle = 2;
    EXPECT_EQ(m.shedsNext(), std::vector<bool>(m.nodes.size(), false));
    m.cycle = 3;
    EXPECT_EQ(m.shedsNext(), expected);
    m.bloom->skipped = true;
    m.cycle = 0;
    EXPECT_EQ(m.shedsNext(), expected);

    m.dead = true;
    EXPECT_EQ(m.shedsNext(), std::vector<bool>(m.nodes.size(), false));
    m.dead = false;
    m.species.habit = GrowthHabit(IvyHabit{});
    EXPECT_EQ(m.shedsNext(), std::vector<bool>(m.nodes.size(), false));
}

TEST(GardenerTest, ATallPlantIsPrunedToAStumpPartWayUpAnInternode) {
    GrowthModel m = potted();
    addTrunk(m, 10, 10);               // 0..9, 100 points
    addShoot(m, 2, {90, 85}, true);    // 10
    addShoot(m, 10, {82, 92});         // 11
    addShoot(m, 8, {110, 145}, true);  // 12, above the stump
    addShoot(m, 7, {95, 135}, true);   // 13, beside it
    m.nodes[3].starving = 5;

    // The stump is 84 points long: nodes 0 to 7 make 80, and the last 4 are 0.4 of node 8.
    const auto plan = m.stumpPlan(GrowthModel::stumpLength);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->nodes, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(plan->top, 8);
    EXPECT_NEAR(plan->t, 0.4, 1e-12);

    const auto cuts = m.gardenerCuts(GrowthModel::stumpLength);
    // Side shoots below the stump's end come first, each cut off where it leaves the trunk, and
    // the trunk cut comes last. Shoot 12 is not listed because it goes with everything above the
    // cut in node 8.
    ASSERT_EQ(cuts.size(), 3u);
    EXPECT_EQ(cuts[0].node, 10);
    EXPECT_EQ(cuts[0].t, 0);
    EXPECT_EQ(cuts[0].point, (Point{100, 80}));
    EXPECT_EQ(cuts[1].node, 13);
    EXPECT_EQ(cuts[2].node, 8);
    EXPECT_NEAR(cuts[2].t, 0.4, 1e-12);
    EXPECT_NEAR(cuts[2].point.y, 134, 1e-12);

    EXPECT_FALSE(m.gardenerPrune(GrowthModel::stumpLength)) << "a living plant is left alone";
    m.dead = true;
    m.care.water = 0;
    m.care.thirst = 1;
    m.care.dryDays = 40;
    m.cycle = 77;
    const auto pruned = m.gardenerPrune(GrowthModel::stumpLength);
    ASSERT_TRUE(pruned);
    EXPECT_EQ(pruned->removed, 5);  // 9 and 12 above the stump, 10 with 11 and 13 beside it
    // The plan names its top by index, the result of the pruning by id.
    EXPECT_EQ(pruned->top, m.nodes[8].id);
    EXPECT_EQ(m.alive(), 9);
    EXPECT_FALSE(m.dead);
    EXPECT_EQ(m.care.water, 1);
    EXPECT_EQ(m.care.thirst, 0);
    EXPECT_EQ(m.care.dryDays, 0);
    const Node& top = m.nodes[8];
    EXPECT_TRUE(top.stub);
    EXPECT_NEAR(top.pos.y, 134, 1e-12);
    EXPECT_FALSE(top.axisChild);
    EXPECT_TRUE(top.laterals.empty());
    // The whole remaining trunk is stripped, not just the node that was cut; the starving count
    // given to node 3 above is cleared as well.
    for (int64_t i = 0; i <= 8; ++i) {
        const Node& n = m.nodes[static_cast<size_t>(i)];
        EXPECT_FALSE(n.tip) << i;
        EXPECT_TRUE(n.buds.empty()) << i;
        EXPECT_EQ(n.leafUntil, 0) << i;
        EXPECT_EQ(n.starving, 0) << i;
    }
    EXPECT_EQ(m.events.back(), (GrowthEvent{77, EventKind::revived(), m.nodes[8].id, 5.0}));
}

TEST(GardenerTest, AShortPlantKeepsItsWholeTrunk) {
    GrowthModel m = potted();
    addTrunk(m, 5, 10);                // 0..4, 50 points
    addShoot(m, 1, {112, 66}, true);   // 5
    addShoot(m, 4, {106, 104}, true);  // 6
    const auto plan = m.stumpPlan(GrowthModel::stumpLength);
    ASSERT_TRUE(plan);
    // 50 points are less than the stump length, so the plan ends at the full length of the last
    // node. No trunk cut is needed, and shoot 6 at the very top has to be listed by itself.
    EXPECT_EQ(plan->top, 4);
    EXPECT_EQ(plan->t, 1);

    const auto cuts = m.gardenerCuts(GrowthModel::stumpLength);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].node, 5);
    EXPECT_EQ(cuts[1].node, 6);
    EXPECT_EQ(cuts[1].point, (Point{100, 100}));

    m.dead = true;
    const auto pruned = m.gardenerPrune(GrowthModel::stumpLength);
    ASSERT_TRUE(pruned);
    EXPECT_EQ(pruned->removed, 2);
    EXPECT_EQ(pruned->top, m.nodes[4].id);
    EXPECT_EQ(m.nodes[4].pos, (Point{100, 100}));
    EXPECT_TRUE(m.nodes[4].stub);
    EXPECT_EQ(m.events.back().value, 2.0);
}

TEST(GardenerTest, TheStumpFollowsALeaderRegrownFromASideBud) {
    GrowthModel m = potted();
    addTrunk(m, 4, 10);  // 0..3
    const int64_t leader = addShoot(m, 3, {102, 100}, true);
    // Order 0 makes the side shoot count as trunk, so the plan can go on through it although node
    // 3 has no axis child.
    m.nodes[static_cast<size_t>(leader)].order = 0;
    addShoot(m, leader, {104, 150});
    m.nodes[3].stub = true;
    const auto plan = m.stumpPlan(55);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->nodes, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(plan->top, 5);
    // The four trunk nodes use 40 of the 55 points and the leader about 10.2, which leaves 4.8 of
    // the next 50, a fraction near 0.096.
    EXPECT_NEAR(plan->t, (55 - 40 - std::hypot(2, 10)) / std::hypot(2, 50), 1e-12);
}

TEST(GardenerTest, OnlyADeadPlantInAnIntactPotCanBeRevived) {
    struct Row {
        const char* name;
        bool dead, broken, potless, expected;
    };
    const Row rows[] = {
        {"alive", false, false, false, false},
        {"dead", true, false, false, true},
        {"dead in a broken pot", true, true, false, false},
        {"dead out of its pot", true, false, true, false},
    };
    for (const Row& r : rows) {
        GrowthModel m = potted();
        addTrunk(m, 3, 10);
        m.dead = r.dead;
        m.potBroken = r.broken;
        m.potless = r.potless;
        EXPECT_EQ(m.canRevive(), r.expected) << r.name;
        EXPECT_EQ(m.gardenerPrune(GrowthModel::stumpLength).has_value(), r.expected) << r.name;
    }

    // Without addTrunk the plant has no nodes, so there is no trunk to plan a stump on, even when
    // it is dead.
    GrowthModel bare = potted();
    bare.dead = true;
    EXPECT_FALSE(bare.stumpPlan(GrowthModel::stumpLength));
    EXPECT_TRUE(bare.gardenerCuts(GrowthModel::stumpLength).empty());
    EXPECT_FALSE(bare.gardenerPrune(GrowthModel::stumpLength));
}

TEST(GardenerTest, TheShootStartsFromAFreshShadowOfTheRevivedStump) {
    auto shaded = [] {
        LightField light({200, 200}, 10);
        // The field starts with old shade everywhere, so zeros afterwards prove that gardenerShoot
        // computed the shadow anew.
        std::fill(light.shadow.begin(), light.shadow.end(), 2.0);
        return light;
    };
    auto stump = [] {
        GrowthModel m = potted();
        addTrunk(m, 12, 10);
        m.dead = true;
        return m;
    };

    GrowthModel m = stump();
    const auto pruned = m.gardenerPrune(GrowthModel::stumpLength);
    ASSERT_TRUE(pruned);
    LightField light = shaded();
    m.gardenerShoot(pruned->top, light);
    for (double s : light.shadow) ASSERT_EQ(s, 0) << "the bare stump casts no shade";
    EXPECT_FALSE(light.far[0].empty());

    struct Row {
        const char* name;
        bool revived;
        int64_t id;
    };
    // In each row the call must leave both the light and the nodes untouched. Pruning a trunk of
    // twelve keeps nodes 0 to 8, so id 10 is a removed node.
    const Row rows[] = {{"still dead", false, 8}, {"unknown id", true, 99}, {"removed", true, 10}};
    for (const Row& r : rows) {
        GrowthModel other = stump();
        if (r.revived) other.gardenerPrune(GrowthModel::stumpLength);
        LightField untouched = shaded();
        const auto nodes = other.nodes;
        other.gardenerShoot(r.id, untouched);
        EXPECT_EQ(untouched.shadow, shaded().shadow) << r.name;
        EXPECT_TRUE(untouched.far[0].empty()) << r.name;
        EXPECT_EQ(other.nodes, nodes) << r.name;
    }
}

}  // namespace
}  // namespace verdany
