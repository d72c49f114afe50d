// Which fallen flowers are shown, where they rest, and when they lie down at once.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/species.h"
#include "desktop/flower_placement.h"

namespace verdany {
namespace {

// Nodes run from `from` to `from + count - 1`, each used once, and x is 100 plus the node, so node
// 1 lies at x 101. The later checks rely on both.
std::vector<FallenFlower> fallenAt(int64_t count, int64_t from = 0) {
    std::vector<FallenFlower> fallen;
    for (int64_t n = from; n < from + count; ++n)
        fallen.push_back({.node = n, .cycle = 3, .x = 100.0 + static_cast<double>(n), .y = 300});
    return fallen;
}

// The rows sit on both sides of the half-second limit. The spread is 0.85 of the cycle, so 0.58 s
// gives 0.493 and 0.59 s gives 0.5015. Either flag alone is enough to place flowers at once, even
// with a long cycle.
TEST(FlowerPlacementTest, FlowersLieDownAtOnceAtLaunchWhileGardeningOrWhenTheSpreadIsTooShort) {
    struct Row {
        const char* name;
        bool initial;
        bool gardening;
        double cycle;
        bool atOnce;
    };
    const Row rows[] = {
        {"a cycle of ten seconds falls", false, false, 10, false},
        {"at launch", true, false, 10, true},
        {"while gardening", false, true, 10, true},
        {"a spread under half a second", false, false, 0.58, true},
        {"a cycle of 0.59 s spreads just over it", false, false, 0.59, false},
        {"no cycle at all", false, false, 0, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(placesAtOnce(row.initial, row.gardening, flowerSpread(row.cycle)), row.atOnce) << row.name;
    EXPECT_DOUBLE_EQ(flowerSpread(10), 8.5);
    // At the same rate this cycle of 432000 s would spread over 367200 s, so the cap decides the
    // result.
    EXPECT_DOUBLE_EQ(flowerSpread(14400 * 30), 86400) << "never spread over more than a day";
}

TEST(FlowerPlacementTest, EachFallenFlowerIsHandledOnceAndOnlyWithAPosition) {
    std::vector<FallenFlower> fallen = fallenAt(3);
    // A second entry for node 1, with the same position: it must not yield a second flower.
    fallen.push_back(fallen[1]);
    fallen.push_back({.node = 9, .cycle = 3});
    std::set<int64_t> handled;
    // The call both reads and extends `handled`, which is why the repeated call further down
    // returns nothing. Shown flowers keep the input order, so index 1 is node 1.
    const std::vector<ShownFlower> shown = flowersToShow(fallen, 10, handled);
    ASSERT_EQ(shown.size(), size_t{3});
    EXPECT_EQ(shown[1].node, 1);
    EXPECT_EQ(shown[1].hung, (Point{101, 300}));
    EXPECT_EQ(handled, (std::set<int64_t>{0, 1, 2, 9})) << "the flower without a position is handled too";
    EXPECT_TRUE(flowersToShow(fallen, 10, handled).empty()) << "a second update shows nothing again";
}

// Drawing is decided by a hash of the node, so the count is the same on each run. The tolerance
// accepts 120 to 180 flowers.
TEST(FlowerPlacementTest, ABigBloomDrawsAboutOneHundredFiftyFlowers) {
    std::set<int64_t> handled;
    const std::vector<FallenFlower> fallen = fallenAt(600);
    const size_t drawn = flowersToShow(fallen, 600, handled).size();
    EXPECT_NEAR(static_cast<double>(drawn), 150, 30) << "about one in four of 600";
    // Nodes 0 to 149 were also among the 600. Without clearing, those already handled would be
    // skipped and the count would fall short of 150.
    handled.clear();
    EXPECT_EQ(flowersToShow(fallenAt(150), 150, handled).size(), size_t{150});
}

TEST(FlowerPlacementTest, RestingHeightsAndTurnsComeFromStableHashesOfTheNode) {
    std::set<int64_t> handled;
    const std::vector<ShownFlower> shown = flowersToShow(fallenAt(200), 100, handled);
    for (const ShownFlower& f : shown) {
        EXPECT_GE(f.rest, 2);
        EXPECT_LT(f.rest, 10);
        EXPECT_DOUBLE_EQ(f.rest, 2 + 8 * nodeHash(f.node, flowerRestSalt)) << "the same after a relaunch";
    }
    // Negative nodes and nodes beyond 32 bits must also hash into 0 up to but not including 1,
    // since the resting height 2 + 8 × hash stays below 10 only then.
    for (int64_t node : {int64_t{0}, int64_t{1}, int64_t{-5}, int64_t{1} << 40}) {
        for (uint64_t salt : {flowerDrawnSalt, flowerRestSalt, flowerTurnSalt}) {
            const double u = nodeHash(node, salt);
            EXPECT_GE(u, 0);
            EXPECT_LT(u, 1);
        }
        EXPECT_NE(nodeHash(node, flowerRestSalt), nodeHash(node, flowerTurnSalt)) << "the salts differ";
    }
}

TEST(FlowerPlacementTest, FlowerAndPetalSizesFollowTheLeafShapeAndScale) {
    // Shape, leaf scale and scale are all overwritten, so the expected sizes are 54 for the flower
    // and 19.8 for the petal whatever the preset holds.
    Species form = Species::prunus();
    form.look.shape = LeafShape::palmate;
    form.look.leafScale = 1.5;
    form.scale = 2;
    EXPECT_DOUBLE_EQ(flowerSide(form), 1.5 * 2 * 30 * 0.6);
    EXPECT_DOUBLE_EQ(petalSize(form), 1.5 * 2 * 30 * 0.22);
    form.scale.reset();
    form.look.shape = LeafShape::needles;
    EXPECT_DOUBLE_EQ(flowerSide(form), 1.5 * 10 * 0.6) << "a form without a scale counts as 1";
}

}  // namespace
}  // namespace verdany
