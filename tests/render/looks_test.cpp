/*
 * Checks the calculations behind a plant's picture: hashing, colours, angles, leaf placement and
 * the widths at which wood is drawn. The layout and width tests put hand-made nodes into a real
 * model, so that positions, seeds and widths can be worked out by hand. A node's parent and
 * axisChild are indexes into the node list, while leaves and stub ages also refer to node ids; the
 * two often differ here, so they must not be mixed up.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/split_mix64.h"
#include "render/angles.h"
#include "render/colors.h"
#include "render/display_widths.h"
#include "render/hash01.h"
#include "render/leaf_layout.h"
#include "render/looks.h"

namespace verdany {
namespace {

constexpr double pi = std::numbers::pi;

// A model of `species` whose nodes are replaced by `nodes`, at cycle `cycle`.
GrowthModel modelWith(const Species& species, std::vector<Node> nodes, int64_t cycle) {
    GrowthModel m(species, Point{0, 0}, 7, 1);
    m.nodes = std::move(nodes);
    m.cycle = cycle;
    return m;
}

// Derives the direction from the two ends so that they agree. Leaves last through cycle 100, the
// latest cycle used in these tests, unless a test sets leafUntil itself.
Node node(int64_t id, Point start, Point pos, std::optional<int64_t> parent, double width = 1) {
    Node n;
    n.id = id;
    n.start = start;
    n.pos = pos;
    n.dir = std::atan2(pos.y - start.y, pos.x - start.x);
    n.parent = parent;
    n.width = width;
    n.leafUntil = 100;
    return n;
}

// The same light everywhere, so that a leaf's light can be compared exactly and does not depend on
// where it sits.
const Exposure kLight = [](Point) { return 0.7; };

TEST(LooksTest, Hash01MatchesReferenceValuesAndStaysBelowOne) {
    // Reference values computed independently from the mixing steps.
    EXPECT_DOUBLE_EQ(hash01(1, 0), 0.34420137142883267);
    EXPECT_DOUBLE_EQ(hash01(0, 1), 0.697598458182472);
    EXPECT_DOUBLE_EQ(hash01(-5, 12), 0.5623528056894999);
    EXPECT_DOUBLE_EQ(hash01(123456789, 91), 0.196609919087108);
    // The two hashes must stay distinct: swapping one for the other would move everything placed
    // by them.
    EXPECT_NE(hash01(7, 3), stableHash01(7, 3));
    // The extreme 64-bit values push the mixing steps to their limits. ASSERT stops at the first
    // failure instead of reporting up to 3000.
    for (int64_t a = -300; a < 300; ++a)
        for (int64_t b : {INT64_MIN, int64_t{-1}, int64_t{0}, int64_t{5}, INT64_MAX}) {
            const double h = hash01(a, b);
            ASSERT_GE(h, 0.0);
            ASSERT_LT(h, 1.0);
        }
}

TEST(LooksTest, LookOfScalesLengthAndSetsScale) {
    Species s = Species::latifoglia();
    s.look.scale = 5;  // the stored value is not used
    // A species without a scale counts as 1, so the stored 5 must not come through.
    EXPECT_EQ(lookOf(s).scale, 1);
    EXPECT_EQ(lookOf(s).length, s.look.length);
    s.scale = 1.5;
    const Look l = lookOf(s);
    EXPECT_DOUBLE_EQ(l.length, s.look.length * 1.5);
    EXPECT_EQ(l.scale, 1.5);
    EXPECT_EQ(l.leaf, s.look.leaf);
}

TEST(LooksTest, BudLooksDensitiesAndMargins) {
    Look look;
    look.shape = LeafShape::needles;
    look.scale = 2;
    look.leafScale = 1.5;
    const BudLook b = budLook(look);
    EXPECT_DOUBLE_EQ(b.len, 4.4);
    EXPECT_DOUBLE_EQ(b.wid, 3.2);
    EXPECT_EQ(b.color, (RGB{0.7, 0.52, 0.34}));
    EXPECT_TRUE(b.round);
    look.shape = LeafShape::elliptic;
    EXPECT_FALSE(budLook(look).round);
    EXPECT_DOUBLE_EQ(budLook(look).apical, 2.3);

    struct Row {
        LeafShape shape;
        int64_t perNode;
        double size;
    };
    for (const Row& r :
         {Row{LeafShape::ovate, 3, 23}, Row{LeafShape::needles, 10, 10}, Row{LeafShape::elliptic, 3, 18},
          Row{LeafShape::palmate, 1, 30}, Row{LeafShape::serrate, 3, 23}, Row{LeafShape::strap, 1, 20}}) {
        look.shape = r.shape;
        const Density d = chosenDensity(look);
        EXPECT_EQ(d.perNode, r.perNode);
        // The table holds sizes at scale 1; the look's scale 2 times its leafScale 1.5 gives the
        // factor 3, so ovate goes from 23 to 69.
        EXPECT_DOUBLE_EQ(d.size, r.size * 3);
    }

    Species fir = Species::abete();
    fir.scale = 2;
    // The fixed 4 does not grow with the species, while the rest follows leafScale, the species'
    // scale of 2 and the needle size of 10.
    EXPECT_DOUBLE_EQ(artMargin(fir), 4 + 3.0 * fir.look.leafScale * 2 * 10);
    EXPECT_DOUBLE_EQ(artMargin(Species::latifoglia()), 4 + 1.2 * Species::latifoglia().look.leafScale * 23);
}

TEST(LooksTest, ColourAndAngleHelpers) {
    Look look = Species::latifoglia().look;
    look.scale = 2;
    // Widths are judged against the look's scale of 2: 1.5, 7.6 and 13.7 stand for 0.75, 3.8 and
    // 6.85. The middle one lies halfway, hence the even blend.
    EXPECT_EQ(barkColor(look, 1.5), look.barkYoung);
    EXPECT_EQ(barkColor(look, 13.7), look.barkOld);
    EXPECT_EQ(barkColor(look, 50), look.barkOld);
    const RGB half = barkColor(look, 2 * 3.8);
    EXPECT_DOUBLE_EQ(half.r, (look.barkYoung.r + look.barkOld.r) / 2);

    EXPECT_DOUBLE_EQ(wrapAngle(7), 7 - 2 * pi);
    EXPECT_DOUBLE_EQ(wrapAngle(-7), 2 * pi - 7);
    // The upper end belongs to the range, so pi is not turned into -pi.
    EXPECT_EQ(wrapAngle(pi), pi);
    // Stored angles far out, where a turn is below the number's precision, wrap at once.
    for (const double far : {1e300, -1e17, 4e15 + 0.5}) {
        // Taking off one turn at a time would leave 1e300 unchanged and never end, and would need
        // some 6e14 steps for 4e15.
        const double a = wrapAngle(far);
        EXPECT_TRUE(a >= -pi && a <= pi) << far << " -> " << a;
    }
    // The short way is 2 pi - 6, about 0.28, and half of it ends at pi; the long way would end at
    // 0.
    EXPECT_NEAR(angleToward(3, -3, 0.5), 3 + (2 * pi - 6) / 2, 1e-12);  // the short way, across pi

    // Light is limited to 0..1 and then mapped to 0.5..1, so 0.5 gives 0.75 and full shade still
    // keeps half the colour.
    EXPECT_EQ(shadeFactor(-1), 0.5);
    EXPECT_EQ(shadeFactor(0.5), 0.75);
    EXPECT_EQ(shadeFactor(3), 1);
    EXPECT_DOUBLE_EQ(luminance({1, 1, 1}), 1);
    const RGB m = mix({0, 0.5, 1}, {1, 1, 1}, 2);  // not clamped
    EXPECT_DOUBLE_EQ(m.r, 2);
    // Only the top is capped: 1.6 becomes 1, but -0.4 stays negative.
    EXPECT_EQ(scaled({0.4, 0.8, -0.2}, 2), (RGB{0.8, 1, -0.4}));
}

TEST(LeafLayoutTest, EmptyModelAndLeafLife) {
    EXPECT_TRUE(leaves2(modelWith(Species::latifoglia(), {}, 10), Species::latifoglia().look,
                        chosenDensity(Species::latifoglia().look), kLight)
                    .empty());
    Node a = node(1, {0, 0}, {0, 10}, std::nullopt);
    Node b = node(2, {0, 0}, {10, 10}, std::nullopt);
    a.leafUntil = 40;
    b.leafUntil = 39;
    // leafUntil is inclusive: at cycle 40 the node with 40 still bears its three leaves, and the
    // one with 39 has none.
    const GrowthModel m = modelWith(Species::latifoglia(), {a, b}, 40);
    const auto leaves = leaves2(m, m.species.look, chosenDensity(m.species.look), kLight);
    ASSERT_EQ(leaves.size(), 3u);
    for (const Leaf2& l : leaves) {
        EXPECT_EQ(l.nid, 1);
        EXPECT_EQ(l.light, 0.7);
    }
}

TEST(LeafLayoutTest, LightComesFromTheFieldAtTheNodesEnd) {
    Node inside = node(1, {0, 0}, {50, 50}, std::nullopt);
    Node outside = node(2, {0, 0}, {-500, 50}, std::nullopt);
    const GrowthModel m = modelWith(Species::edera(), {inside, outside}, 40);
    const LightField field(Size{100, 100}, 10);
    const auto leaves = leaves2(m, m.species.look, chosenDensity(m.species.look), field);
    ASSERT_EQ(leaves.size(), 2u);
    // A fresh field is fully lit, and a point outside it counts as dark.
    EXPECT_EQ(leaves[0].light, 1);
    EXPECT_EQ(leaves[1].light, 0);
}

TEST(LeafLayoutTest, AlternateLeavesStepBackAlongTheInternode) {
    const Species s = Species::latifoglia();
    Node n = node(3, {0, 0}, {0, 10}, std::nullopt);
    n.axisIndex = 1;
    const GrowthModel m = modelWith(s, {n}, 20);
    const auto leaves = leaves2(m, s.look, chosenDensity(s.look), kLight);
    ASSERT_EQ(leaves.size(), 3u);
    // The sine is about 0.68, so the sides run 1, -1, 1.
    const double firstSide = std::sin(2.39996) >= 0 ? 1 : -1;
    const double expectedY[] = {10, 7, 4};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(leaves[k].p.y, expectedY[k], 1e-12);
        EXPECT_EQ(leaves[k].side, k % 2 == 1 ? -firstSide : firstSide);
        // For node id 3 the seeds are 192, 196 and 200. With 64 per id and steps of 4, sixteen
        // leaves fit before the next id's seeds begin.
        EXPECT_EQ(leaves[k].seed, 64 * 3 + 4 * k);
        EXPECT_TRUE(leaves[k].isTip);
        EXPECT_EQ(leaves[k].node, 0);
    }
    // Same model, same leaves.
    EXPECT_EQ(leaves, leaves2(m, s.look, chosenDensity(s.look), kLight));
}

TEST(LeafLayoutTest, NeedlesAlongTheTipAndOnTheSides) {
    const Species fir = Species::abete();
    Node inner = node(5, {0, 0}, {0, 10}, std::nullopt);
    Node tip = node(6, {0, 10}, {0, 20}, 0);
    // Gives the inner node a successor on its axis, so that only the second node counts as a tip.
    inner.axisChild = 1;
    const GrowthModel m = modelWith(fir, {inner, tip}, 50);
    const auto leaves = leaves2(m, fir.look, chosenDensity(fir.look), kLight);
    ASSERT_EQ(leaves.size(), 5u);
    EXPECT_EQ(leaves[0].seed, 40);
    EXPECT_EQ(leaves[1].seed, 41);
    EXPECT_FALSE(leaves[0].isTip);
    const Leaf2& along = leaves[4];
    // Needle seeds use 8 per node id: 40 and 41 belong to node 5, and this one is 52. Side 0 marks
    // the needle that points straight along the tip.
    EXPECT_EQ(along.seed, 8 * 6 + 4);
    EXPECT_EQ(along.side, 0);
    EXPECT_EQ(along.angle, tip.dir);
    EXPECT_TRUE(along.isTip);
    for (const Leaf2& l : leaves) EXPECT_GE(l.tilt, 0.55);
}

TEST(LeafLayoutTest, OuterLeavesIncludeFilterAndOrder) {
    Species s = Species::latifogliaB();
    ASSERT_TRUE(s.outerLeaves);
    Node a = node(9, {0, 0}, {0, 10}, std::nullopt);
    a.outer = true;
    Node b = node(4, {0, 0}, {10, 0}, std::nullopt);
    const GrowthModel m = modelWith(s, {a, b}, 20);
    const Density d = chosenDensity(s.look);
    const auto leaves = leaves2(m, s.look, d, kLight);
    // Both nodes bear their ordinary leaves, and only the one marked outer adds the extra ones.
    ASSERT_EQ(leaves.size(), size_t(2 * d.perNode + s.outerLeaves->extra));
    // Sorted by node id, then seed; the outer leaves of node 9 come last.
    EXPECT_EQ(leaves.front().nid, 4);
    EXPECT_TRUE(leaves.back().outer);
    // Outer leaves go on with the node's own numbering, so their seeds do not clash with its
    // ordinary ones; with three of those, this is 576 + 16 = 592.
    EXPECT_EQ(leaves.back().seed, 64 * 9 + 4 * (1 + d.perNode));
    // The filter goes by position in the node list, not by id, so its first entry keeps node 9.
    const std::vector<bool> onlyFirst{true, false};
    const auto filtered = leaves2(m, s.look, d, kLight, &onlyFirst);
    for (const Leaf2& l : filtered) EXPECT_EQ(l.nid, 9);
}

TEST(LeafLayoutTest, IvyLeavesFollowTheirAttachment) {
    const Species ivy = Species::edera();
    Node free = node(1, {0, 0}, {10, 0}, std::nullopt);
    Node top = node(2, {10, 0}, {20, 0}, 0);
    top.ivy = IvyNode(IvyNode::Mode::top, 0);
    top.ivy->on = Point{15, 5};
    Node climb = node(3, {20, 0}, {20, 10}, 1);
    climb.ivy = IvyNode(IvyNode::Mode::climb, 0);
    climb.ivy->on = Point{30, 5};
    climb.ivy->wall = 25;
    const GrowthModel m = modelWith(ivy, {free, top, climb}, 100);
    const auto leaves = leaves2(m, ivy.look, chosenDensity(ivy.look), kLight);
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(leaves[0].side, 1);
    // The hash lies in [0, 1), so a leaf on top points up or leans past it by less than 0.5
    // radians. The key is four times the node id, here 8.
    EXPECT_NEAR(leaves[1].angle, pi / 2 + 0.5 * hash01(8, 3), 1e-12);
    EXPECT_EQ(leaves[2].side, 1);  // the wall lies left of the icon's centre
    // The leaf turns away from the climbing direction by 0.8 to 1.2 times the look's spread.
    EXPECT_NEAR(leaves[2].angle, climb.dir + (0.8 + 0.4 * hash01(12, 3)) * ivy.look.spread, 1e-12);
    EXPECT_DOUBLE_EQ(leaves[0].age, 1);
    EXPECT_EQ(leaves[0].dark, std::clamp(40 / Ivy().leafDark, 0.0, 1.0));
}

TEST(DisplayWidthsTest, AxesTaperAndLateralsStartNoWiderThanTheirParent) {
    // Trunk 0 -> 1 -> 2 (axis), lateral 3 from node 1, a stub 4 from node 0, removed 5.
    Node n0 = node(0, {0, 0}, {0, 10}, std::nullopt, 4);
    Node n1 = node(1, {0, 10}, {0, 20}, 0, 3);
    Node n2 = node(2, {0, 20}, {0, 30}, 1, 1);
    Node n3 = node(3, {0, 20}, {10, 20}, 1, 5);
    Node n4 = node(4, {0, 10}, {5, 10}, 0, 2);
    Node n5 = node(5, {0, 30}, {0, 40}, 2, 1);
    n0.axisChild = 1;
    n1.axisChild = 2;
    n4.stub = true;
    n5.removed = true;
    n2.axisChild = 5;
    const GrowthModel m = modelWith(Species::latifoglia(), {n0, n1, n2, n3, n4, n5}, 1);
    const auto w = displayWidths(m);
    // The taper over one internode of length 10, about 0.887.
    const double e = std::exp(-0.012 * 10);
    ASSERT_EQ(w.size(), 6u);
    // Each width starts from the one before it on the axis: 4 gives 3.55, then 3.15, then 2.79,
    // all above their floors of 3, 1 and 0.6.
    EXPECT_DOUBLE_EQ(w[0], std::max(3.0, 4 * e));
    EXPECT_DOUBLE_EQ(w[1], std::max(1.0, w[0] * e));
    EXPECT_DOUBLE_EQ(w[2], std::max(0.6, w[1] * e));
    // The taper alone would give 2.66, so the floor of 3 decides.
    EXPECT_DOUBLE_EQ(w[3], std::max(3.0, 3 * e));  // capped by its parent's width 3
    EXPECT_DOUBLE_EQ(w[4], 2);                     // a stub keeps the carried width
    // A removed node keeps its slot with width 0, so that widths and nodes share their indexes.
    EXPECT_EQ(w[5], 0);
    EXPECT_TRUE(displayWidths(modelWith(Species::latifoglia(), {}, 1)).empty());
}

TEST(DisplayWidthsTest, StubAgesKeepTheLastCut) {
    GrowthModel m = modelWith(Species::latifoglia(), {}, 1);
    // Node 7 is cut at 3 and again at 9, and the 9 stays. Watering does not count as a cut, and a
    // cut without a node has no stub to date.
    m.events = {{3, EventKind::cut(), 7, std::nullopt},
                {5, EventKind::water(), 8, std::nullopt},
                {9, EventKind::cut(), 7, std::nullopt},
                {4, EventKind::cut(), std::nullopt, std::nullopt}};
    const auto ages = stubAges(m);
    EXPECT_EQ(ages, (std::map<int64_t, int64_t>{{7, 9}}));
}

}  // namespace
}  // namespace verdany
