#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/growth_model.h"
#include "core/species.h"
#include "garden/cut_search.h"

namespace verdany {
namespace {

// A small flat plant drawn by hand, ids = index + 1:
//   0..5  the trunk, straight up from (x, 170) in steps of 20 (0 to 3 are protected);
//   6, 7  a branch from the trunk's top (x, 290) to the right in steps of 60, 3 points thick;
//   8     a side shoot of 6 from (x + 60, 290) up to (x + 60, 340), 2 points thick.
GrowthModel fixturePlant(double x = 200) {
    GrowthModel model(Species::latifoglia(), {x, 170}, 7, 1.0);
    model.nodes.clear();
    auto add = [&](Point start, Point pos, std::optional<int64_t> parent, int64_t order, int64_t axisIndex,
                   double width) {
        Node n;
        n.id = std::ssize(model.nodes) + 1;
        n.parent = parent;
        n.start = start;
        n.pos = pos;
        n.order = order;
        n.axisIndex = axisIndex;
        n.width = width;
        model.nodes.push_back(n);
    };
    for (int64_t i = 0; i < 6; ++i) {
        add({x, 170.0 + 20 * i}, {x, 190.0 + 20 * i}, i > 0 ? std::optional<int64_t>(i - 1) : std::nullopt, 0,
            i, 6);
        if (i > 0) model.nodes[static_cast<size_t>(i - 1)].axisChild = i;
    }
    add({x, 290}, {x + 60, 290}, 5, 1, 0, 3);
    add({x + 60, 290}, {x + 120, 290}, 6, 1, 1, 3);
    add({x + 60, 290}, {x + 60, 340}, 6, 2, 0, 2);
    model.nodes[5].laterals = {6};
    model.nodes[6].axisChild = 7;
    model.nodes[6].laterals = {8};
    return model;
}

std::vector<int64_t> nodesOf(const std::vector<PlantCuts>& cuts, size_t plant) {
    std::vector<int64_t> nodes;
    for (const PlantCuts& c : cuts) {
        if (c.plant != plant) continue;
        for (const CutTarget& t : c.targets) nodes.push_back(t.node);
    }
    return nodes;
}

struct SawCase {
    std::string name;
    std::vector<Point> line;
    std::vector<int64_t> nodes;  // cut nodes of the one plant
    std::vector<double> ts;
};

class SawLine : public ::testing::TestWithParam<SawCase> {};

TEST_P(SawLine, CutsEachCrossedBranchOnceNearestTheRoot) {
    const SawCase& c = GetParam();
    const GrowthModel plant = fixturePlant();
    const std::vector<const GrowthModel*> plants{&plant};
    const std::vector<PlantCuts> cuts = findSawCuts(plants, c.line, false);
    EXPECT_EQ(nodesOf(cuts, 0), c.nodes);
    if (cuts.empty()) return;
    ASSERT_EQ(cuts.front().targets.size(), c.ts.size());
    for (size_t i = 0; i < c.ts.size(); ++i) {
        const CutTarget& t = cuts.front().targets[i];
        EXPECT_NEAR(t.t, c.ts[i], 1e-9) << "target " << i;
        EXPECT_FALSE(t.isProtected);
        EXPECT_EQ(t.id, t.node + 1);
        const Node& n = plant.nodes[static_cast<size_t>(t.node)];
        EXPECT_NEAR(t.point.x, n.start.x + t.t * (n.pos.x - n.start.x), 1e-9);
        EXPECT_NEAR(t.point.y, n.start.y + t.t * (n.pos.y - n.start.y), 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, SawLine,
    ::testing::Values(
        SawCase{"AcrossTheBranch", {{230, 310}, {230, 270}}, {6}, {0.5}},
        // Crosses the branch, then further out its side shoot: the shoot goes with the branch.
        SawCase{"BranchAndItsSideShoot", {{230, 280}, {230, 300}, {270, 320}}, {6}, {0.5}},
        // Crosses the branch's second internode twice: the crossing nearer its start counts.
        SawCase{"SmallestTOfANode", {{280, 300}, {280, 280}, {300, 280}, {300, 300}}, {7}, {1.0 / 3}},
        // A line lying along the wood is parallel to it and crosses nothing.
        SawCase{"ParallelAlongTheWood", {{270, 290}, {310, 290}}, {}, {}},
        SawCase{"ProtectedTrunkIsLeftOut", {{190, 200}, {210, 200}}, {}, {}},
        SawCase{"TrunkAboveTheProtectedPart", {{190, 280}, {210, 280}}, {5}, {0.5}},
        // Crosses the trunk and, further out, the branch: only the trunk is cut.
        SawCase{"NoHitBelowAHitAncestor", {{190, 255}, {210, 255}, {290, 300}, {290, 280}}, {4}, {0.25}},
        // A crossing at the very end of an internode is moved back to 0.95 of it.
        SawCase{"TClampedAtTheEnd", {{315, 285}, {325, 295}}, {7}, {0.95}},
        SawCase{"PointsTooCloseMakeNoSegment", {{230, 310}, {230, 310.005}}, {}, {}},
        SawCase{"OnePointIsNoLine", {{230, 310}}, {}, {}}),
    [](const ::testing::TestParamInfo<SawCase>& info) { return info.param.name; });

TEST(SawLine, ListsTheFrontPlantFirstAndSkipsRemovedNodes) {
    const GrowthModel back = fixturePlant(200);
    GrowthModel front = fixturePlant(240);
    const std::vector<const GrowthModel*> plants{&back, &front};
    // Over the back plant's side shoot, then down across both plants' branches at x = 290.
    const std::vector<Point> line{{250, 320}, {250, 300}, {290, 300}, {290, 280}};
    std::vector<PlantCuts> cuts = findSawCuts(plants, line, false);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].plant, 1u);
    EXPECT_EQ(cuts[1].plant, 0u);
    EXPECT_EQ(nodesOf(cuts, 1), (std::vector<int64_t>{6}));
    EXPECT_EQ(nodesOf(cuts, 0), (std::vector<int64_t>{7, 8})) << "in node order";

    front.nodes[6].removed = true;
    cuts = findSawCuts(plants, line, false);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].plant, 0u);
}

TEST(ScissorsHit, ToleranceIsEightScreenPoints) {
    const GrowthModel plant = fixturePlant();
    const std::vector<const GrowthModel*> plants{&plant};
    // Six model points above the surface of the branch's second internode (half width 1.5).
    const Point near{290, 297.5};
    const std::optional<PlantCut> atOne = findCut(plants, near, 1, false);
    ASSERT_TRUE(atOne);
    EXPECT_EQ(atOne->target.node, 7);
    EXPECT_NEAR(atOne->target.t, 0.5, 1e-9);
    EXPECT_FALSE(findCut(plants, near, 2, false)) << "at zoom 2 the tolerance is 4 model points";
    EXPECT_TRUE(findCut(plants, {290, 291.4}, 8, false)) << "on the wood at any zoom";
    EXPECT_FALSE(findCut(plants, {290, 292.6}, 8, false));
}

TEST(ScissorsHit, TIsKeptInsideTheInternodeAndTheTrunkBaseIsProtected) {
    const GrowthModel plant = fixturePlant();
    const std::vector<const GrowthModel*> plants{&plant};
    const std::optional<PlantCut> tip = findCut(plants, {260, 343}, 1, false);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->target.node, 8);
    EXPECT_DOUBLE_EQ(tip->target.t, 0.95);
    EXPECT_DOUBLE_EQ(cutTargetAt(plant, 8, 0).t, 0.1);
    const std::optional<PlantCut> trunk = findCut(plants, {201, 200}, 1, false);
    ASSERT_TRUE(trunk);
    EXPECT_EQ(trunk->target.node, 1);
    EXPECT_TRUE(trunk->target.isProtected);
}

TEST(ScissorsHit, OnTheWoodTheLaterPlantWinsElseTheNearest) {
    const GrowthModel a = fixturePlant(200);
    const GrowthModel b = fixturePlant(200);
    const GrowthModel c = fixturePlant(203);
    const std::vector<const GrowthModel*> same{&a, &b};
    ASSERT_TRUE(findCut(same, {290, 290}, 1, false));
    EXPECT_EQ(findCut(same, {290, 290}, 1, false)->plant, 1u) << "both on the wood: the later plant";
    EXPECT_EQ(findCut(same, {290, 295}, 1, false)->plant, 0u) << "equally near: the earlier plant";
    // Above the branch's end: plant c's branch ends 3 points further right, so it is nearer.
    const std::vector<const GrowthModel*> apart{&c, &a};
    EXPECT_EQ(findCut(apart, {324, 295}, 1, false)->plant, 0u);
    EXPECT_FALSE(findCut(std::vector<const GrowthModel*>{}, {290, 290}, 1, false));
}

TEST(PieceOutline, StrokesTheCutOffWoodByWidth) {
    const GrowthModel plant = fixturePlant();
    PieceStrokes strokes;
    addPiece(plant, cutTargetAt(plant, 6, 0.5), strokes, false);
    ASSERT_EQ(strokes.size(), 2u) << "widths 3 and 2";
    ASSERT_TRUE(strokes.contains(6));
    ASSERT_TRUE(strokes.contains(4));
    // The cut internode from the cut point on, and its axis child, at width 3.
    EXPECT_EQ(strokes[6].boundingRect(), QRectF(QPointF(230, 290), QPointF(320, 290)));
    EXPECT_EQ(strokes[4].boundingRect(), QRectF(QPointF(260, 290), QPointF(260, 340)));
}

}  // namespace
}  // namespace verdany
