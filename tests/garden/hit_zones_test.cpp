/*
 * Checks what a press in the garden takes hold of, from geometry alone. The lower stretch of a
 * growth model's main axis becomes a list of trunk segments, and segments together with a pot
 * rectangle become painter paths for the trunk and for the whole plant. A last step chooses
 * between overlapping plants and empty pots, both listed back to front, and answers with a kind
 * and an index into the matching list. Models and rectangles are built by hand here, with y
 * growing upwards, so a rectangle's own y is its bottom edge.
 */
#include <gtest/gtest.h>

#include "core/growth_model.h"
#include "core/species.h"
#include "garden/hit_zones.h"

namespace verdany {
namespace {

// A model whose main axis is the given internodes, each continuing the one before.
GrowthModel trunkOf(const std::vector<std::pair<Point, Point>>& internodes, double width = 8) {
    // The constructor only supplies a valid model, whose nodes are replaced below. The list must
    // not be empty, as its first start point becomes the base.
    GrowthModel model(Species::latifoglia(), internodes.front().first, 1, 1.0);
    NodeList nodes;
    for (size_t k = 0; k < internodes.size(); ++k) {
        Node node;
        node.id = static_cast<int64_t>(k);
        node.start = internodes[k].first;
        node.pos = internodes[k].second;
        node.width = width;
        // Ids equal list indices, so parent and axisChild can name neighbours by position. Three
        // internodes get the parents none, 0, 1 and the axis children 1, 2, none; the missing
        // child is what marks the tip.
        if (k > 0) node.parent = static_cast<int64_t>(k - 1);
        if (k + 1 < internodes.size()) node.axisChild = static_cast<int64_t>(k + 1);
        nodes.push_back(node);
    }
    model.nodes = nodes;
    return model;
}

// The trunk stands upright at x 100 from y 50: three internodes of 20 end at y 70, 90 and 110.
GrowthModel straightTrunk(int count, double length) {
    std::vector<std::pair<Point, Point>> internodes;
    for (int k = 0; k < count; ++k)
        internodes.push_back({{100, 50 + k * length}, {100, 50 + (k + 1) * length}});
    return trunkOf(internodes);
}

TEST(TrunkSegments, TakeTheFirst110PointsOfTheMainAxis) {
    // At 200 points the trunk is longer than the budget of 110. The fourth internode must give no
    // segment at all, not one of zero length.
    const std::vector<TrunkSegment> segments = trunkSegments(straightTrunk(4, 50));
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0], (TrunkSegment{{100, 50}, {100, 100}, 8}));
    EXPECT_EQ(segments[1], (TrunkSegment{{100, 100}, {100, 150}, 8}));
    // Ten points of the third internode are left in the budget.
    EXPECT_EQ(segments[2], (TrunkSegment{{100, 150}, {100, 160}, 8}));
}

// Sixty points of trunk stay well under the budget of 110, so it is the change in each case that
// ends the walk. The segments collected before the break are kept: a child index of 40 in a list
// of three still leaves the first one.
TEST(TrunkSegments, StopWhereTheAxisEnds) {
    const struct {
        const char* name;
        std::function<void(GrowthModel&)> change;
        size_t segments;
    } cases[] = {
        {"the first internode removed", [](GrowthModel& m) { m.nodes[0].removed = true; }, 0},
        {"the second internode removed", [](GrowthModel& m) { m.nodes[1].removed = true; }, 1},
        {"an axis child outside the list", [](GrowthModel& m) { m.nodes[0].axisChild = 40; }, 1},
        {"no nodes at all", [](GrowthModel& m) { m.nodes = NodeList(); }, 0},
        {"a short trunk ends with its tip", [](GrowthModel& m) { m.nodes[1].axisChild.reset(); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each change edits the model in place, so every case needs a fresh one.
        GrowthModel model = straightTrunk(3, 20);
        c.change(model);
        EXPECT_EQ(trunkSegments(model).size(), c.segments);
    }
}

// With the trunk at x 100, x 121 is 21 points away and inside the reach, while 124 is 24 away and
// outside. The cap works the same way upwards: y 171 is 21 above the top end at 150.
TEST(TrunkZone, CoversTheTrunkAndABareRootBall) {
    const std::vector<TrunkSegment> segments{{{100, 50}, {100, 150}, 8}};
    const Rect pot{60, 10, 80, 42};
    // The flag says whether the plant is potless. The point (70, 15) lies inside the rectangle but
    // too far from the trunk, so it tells whether the rectangle has been added.
    const std::optional<QPainterPath> potted = trunkZone(segments, false, pot);
    const std::optional<QPainterPath> bare = trunkZone(segments, true, pot);
    ASSERT_TRUE(potted && bare);
    EXPECT_TRUE(potted->contains(QPointF(121, 100))) << "within the 22-point reach";
    EXPECT_FALSE(potted->contains(QPointF(124, 100)));
    EXPECT_TRUE(potted->contains(QPointF(100, 171))) << "round cap over the top";
    EXPECT_FALSE(potted->contains(QPointF(70, 15)));
    EXPECT_TRUE(bare->contains(QPointF(70, 15))) << "the root ball";
    // Without a trunk there is no zone, even for a potless plant whose root ball has a rectangle.
    EXPECT_FALSE(trunkZone({}, true, pot));
}

TEST(PlantZone, LeavesThePotOut) {
    const std::vector<TrunkSegment> segments{{{100, 50}, {100, 150}, 8}};
    const Rect pot{60, 10, 80, 42};
    const std::optional<QPainterPath> lifted = plantZone(segments, false, pot);
    ASSERT_TRUE(lifted);
    // The pot's top edge is at 10 + 42 = 52, so y 55 is cut out by the growth of the rectangle and
    // not by the pot itself.
    EXPECT_FALSE(lifted->contains(QPointF(100, 55))) << "inside the pot's grown rectangle";
    EXPECT_TRUE(lifted->contains(QPointF(100, 80)));
    // For a potless plant the same rectangle is the root ball, which belongs to the plant and is
    // not cut out.
    EXPECT_TRUE(plantZone(segments, true, pot)->contains(QPointF(70, 15)));
}

// Two plants and an empty pot, back to front: a potted plant, a bare plant in front of it, and an
// empty pot in front of both, overlapping the trunks of both plants.
struct GrabFixture {
    // The pot rectangles reach from y 60 to 102 and the trunks start at y 100, so pot and trunk
    // overlap around each base and the order of the checks decides there.
    std::vector<GrabPlant> plants{
        {.base = {200, 100},
         .potRect = {166, 60, 68, 42},
         .potless = false,
         .trunk = {{{200, 100}, {200, 210}, 10}}},
        {.base = {400, 100},
         .potRect = {366, 60, 68, 42},
         .potless = true,
         .trunk = {{{400, 100}, {400, 210}, 10}}},
    };
    // The empty pot spans x 210 to 390: near the first trunk on its left, near the second on its right.
    std::vector<Rect> pots{{220, 100, 160, 40}};
};

TEST(Grab, PrioritiesBetweenPlantsAndAnEmptyPot) {
    const GrabFixture f;
    using Kind = Grab::Kind;
    // The index counts within plants for a trunk or a pot and within pots for an empty pot. At
    // (215, 120) the trunk is 15 points away and beats the empty pot's margin. At (385, 130) the
    // bare trunk is just as near, yet the pot wins, because y 130 is above the root ball.
    const struct {
        const char* name;
        Point p;
        std::optional<Grab> grab;
    } cases[] = {
        {"the potted plant's trunk", {200, 180}, Grab{Kind::trunk, 0}},
        {"the potted plant's pot", {200, 70}, Grab{Kind::pot, 0}},
        {"the pot's margin of 10 points", {160, 70}, Grab{Kind::pot, 0}},
        {"more than 6 points below the base of a potted plant takes its pot", {200, 93}, Grab{Kind::pot, 0}},
        {"the bare plant's trunk", {400, 180}, Grab{Kind::trunk, 1}},
        {"the bare plant's root ball", {400, 70}, Grab{Kind::trunk, 1}},
        {"below the bare plant's base, still its root ball", {400, 58}, Grab{Kind::trunk, 1}},
        {"the empty pot on its own", {300, 120}, Grab{Kind::emptyPot, 0}},
        {"the empty pot over the potted plant's trunk: the plant", {215, 120}, Grab{Kind::trunk, 0}},
        {"the empty pot over the bare trunk outside its root ball: the pot",
         {385, 130},
         Grab{Kind::emptyPot, 0}},
        {"the empty pot over the bare root ball: the plant", {375, 101}, Grab{Kind::trunk, 1}},
        {"nothing there", {800, 500}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grabAt(c.p, f.plants, f.pots), c.grab);
    }
}

TEST(Grab, TheFrontPlantsTrunkWinsOverAPotBehindIt) {
    std::vector<GrabPlant> plants{
        {.base = {200, 100}, .potRect = {166, 60, 68, 42}, .trunk = {{{200, 100}, {200, 210}, 10}}},
        // Leaning over the back plant's pot.
        {.base = {300, 100}, .potRect = {266, 60, 68, 42}, .trunk = {{{300, 100}, {200, 110}, 10}}},
    };
    // The leaning trunk passes x 205 at y 109.5, within reach of this point, which also lies in
    // the back plant's pot and near its trunk. The front plant is asked first. At y 70 the leaning
    // trunk is out of reach, and the back pot is taken.
    EXPECT_EQ(grabAt({205, 100}, plants, {}), (Grab{Grab::Kind::trunk, 1}));
    EXPECT_EQ(grabAt({205, 70}, plants, {}), (Grab{Grab::Kind::pot, 0}));
}

}  // namespace
}  // namespace verdany
