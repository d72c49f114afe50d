/*
 * Checks how two draw states, one from before a cycle and one from after it, become a scene whose
 * instances carry both their start and end values. Most scene tests grow or cut a small plant,
 * take a state on each side of the change, and look for the resulting pieces in the output of
 * buildScene. Others fill in draw states or instances by hand, to pin down angles, movement and
 * timing flags without a plant. The last two cover the limits that sort movement by pixel size and
 * slow steps. The order of the instances matters too, since several checks find a piece by its
 * index.
 */
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "core/growth_model.h"
#include "core/split_mix64.h"
#include "draw_fixtures.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/rosette_fixture.h"
#include "render/scene_builder.h"

namespace verdany {
namespace {

using test::add;
using test::flatModel;
using test::openLight;
using test::plainKit;

// Expected values are narrowed to float here because many checks compare with the scene's floats
// exactly; a double such as 0.1 would not equal its float form.
Float4 f4(double x, double y, double z, double w) {
    return {float(x), float(y), float(z), float(w)};
}

// Light and kit are the same for every state, so two states taken around an edit differ only by
// what the edit did to the model.
std::shared_ptr<const DrawState> stateOf(const GrowthModel& m) {
    return makeDrawState(m, openLight(), plainKit(2));
}

// A small plant with a lateral, leaves, buds and a stub on a second lateral.
GrowthModel smallPlant() {
    GrowthModel m = flatModel();
    const int64_t a = add(m, std::nullopt, {0, 0}, {0, 20}, false, 4);
    const int64_t b = add(m, a, {0, 20}, {0, 40}, false, 3);
    add(m, a, {0, 20}, {15, 25}, true, 2);
    const int64_t cut = add(m, b, {0, 40}, {-10, 45}, true, 1.5);
    m.nodes[size_t(cut)].stub = true;
    m.nodes[size_t(b)].tip = Bud{};
    m.nodes[size_t(b)].tip->angle = 1.2;
    Bud side;
    side.angle = 2.2;
    side.born = m.cycle - 1;
    m.nodes[size_t(a)].buds = {side};
    return m;
}

// Start and end values sit in different places: ab0 and ab1 are whole vectors, r and arc hold the
// start pair before the end pair, and ex alternates start and end. Comparing neighbours in r would
// therefore test taper, not change.
bool still(const WoodInst& w) {
    return w.ab0 == w.ab1 && w.r.x == w.r.z && w.r.y == w.r.w && w.arc.x == w.arc.z && w.arc.y == w.arc.w &&
           w.ex.x == w.ex.y && w.ex.z == w.ex.w;
}

void expectQuiet(const SceneData& s) {
    for (const WoodInst& w : s.wood) {
        EXPECT_EQ(movement(w), 0);
        EXPECT_EQ(w.color.w, 0);
    }
    for (const LeafInst& l : s.leaves) {
        EXPECT_EQ(movement(l), 0);
        EXPECT_EQ(l.fall.y, 0);
    }
}

TEST(SceneTest, WithoutAnOldStateNothingMoves) {
    const auto state = stateOf(smallPlant());
    const SceneData s = buildScene(nullptr, *state);
    // Without these two checks the loops below would pass on an empty scene.
    ASSERT_FALSE(s.wood.empty());
    ASSERT_FALSE(s.leaves.empty());
    EXPECT_EQ(s.maxMove, 0);
    EXPECT_EQ(s.bounds, state->bounds);
    for (const WoodInst& w : s.wood) EXPECT_TRUE(still(w));
    for (const LeafInst& l : s.leaves) {
        EXPECT_EQ(l.p.x, l.p.z);
        EXPECT_EQ(l.p.y, l.p.w);
        EXPECT_EQ(l.ang.z, l.ang.w);
        EXPECT_EQ(l.c0, l.c1);
        EXPECT_EQ(l.tilt.z, 1);
        EXPECT_EQ(l.tilt.w, 1);
        // The whole part of this value selects the leaf's picture, so the fraction has to stay
        // clear of 1, where rounding could select the next picture.
        EXPECT_LT(l.fall.x - std::floor(l.fall.x), 0.99f);
    }
    expectQuiet(s);

    // Passing the same state as old and new takes the matching path instead of the null path, and
    // must give as many pieces, all of them still.
    const SceneData self = buildScene(state.get(), *state);
    EXPECT_EQ(self.maxMove, 0);
    EXPECT_EQ(self.wood.size(), s.wood.size());
    for (const WoodInst& w : self.wood) EXPECT_TRUE(still(w));
    expectQuiet(self);

    const SceneData empty;
    EXPECT_TRUE(empty.wood.empty() && empty.leaves.empty() && empty.bounds.isNull() && empty.maxMove == 0);
}

// A rosette's leaves are drawn flat as straps of their own green, as wide as the leaf and pointed at the
// tip; the rings of its trunk stay bark.
TEST(SceneTest, RosetteLeavesAreStrapsOfTheirOwnColour) {
    const GrowthModel m = test::rosettePlant(6);
    std::set<int64_t> leaves;  // node ids of the leaves' first segments
    for (const Node& n : m.nodes)
        if (n.yuccaLeaf && n.yuccaLeaf->k == 0) leaves.insert(n.id);
    ASSERT_FALSE(leaves.empty());
    const auto state = makeDrawState(drawnModel(m), openLight(), plainKit(2));
    size_t straps = 0;
    for (const AxisSamples& axis : state->axes) {
        const bool leaf = leaves.count(axis.sourceID()) > 0;
        // Junction pieces count here as well: sourceID leads them back to their leaf, so they must
        // also have a ribbon. Their own ids are negative, as ~5 is -6, which is how the width
        // checks below leave them out.
        ASSERT_EQ(axis.ribbon.has_value(), leaf) << "axis " << axis.id;
        if (!leaf) continue;
        EXPECT_GT(axis.ribbon->g, axis.ribbon->r);
        EXPECT_GT(axis.ribbon->g, axis.ribbon->b);
        if (axis.id < 0) continue;
        ++straps;
        // The fixture makes each leaf 60 points long and sets its width from the length and the
        // species' width ratio, giving 7.5 here, while the segment nodes keep a width of 1.
        EXPECT_DOUBLE_EQ(axis.w.front(), 60.0 / 8) << "the leaf's width, not its segments' width of 1";
        EXPECT_LT(axis.w.back(), 0.1) << "a pointed tip";
    }
    EXPECT_EQ(straps, leaves.size());

    const SceneData scene = buildScene(nullptr, *state);
    size_t bark = 0, strap = 0;
    for (const WoodInst& w : scene.wood) {
        if (w.misc.x == float(woodRibbon)) {
            ++strap;
            EXPECT_GT(w.color.y, w.color.x) << "the leaf's colour, not a bark turn";
        } else if (w.misc.x == float(woodBark)) {
            ++bark;
        }
    }
    EXPECT_GT(bark, 0u);
    EXPECT_GT(strap, 0u);
}

TEST(SceneTest, ANewShootGrowsOutOfTheTipOfItsOldAncestor) {
    GrowthModel m = flatModel();
    const int64_t a = add(m, std::nullopt, {0, 0}, {0, 20}, false, 4);
    const int64_t b = add(m, a, {0, 20}, {0, 40}, false, 4);
    // This state has to be taken before the shoot is added, since the comparison relies on the new
    // node ids being absent from it.
    const auto before = stateOf(m);
    const int64_t shoot = add(m, b, {0, 40}, {15, 50}, true, 1);
    const int64_t on = add(m, shoot, {15, 50}, {25, 62}, false, 1);
    m.nodes[size_t(on)].tip = Bud{};
    const auto after = stateOf(m);
    const SceneData s = buildScene(before.get(), *after);

    // Both ends of a new piece start at (0, 40), the tip of the nearest node that already existed,
    // so the piece unfolds from a single point. The second shoot segment starts there too, not at
    // its own parent's end, because that parent is new as well.
    const Float4 anchor = f4(0, 40, 0, 40);
    const AxisSamples& axis = after->axes[size_t(after->axisIndex.at(m.nodes[size_t(shoot)].id))];
    const AxisSamples& junction = after->axes[size_t(after->axisIndex.at(~m.nodes[size_t(shoot)].id))];
    size_t grown = 0;
    for (const WoodInst& w : s.wood) {
        if (w.misc.x != 0 || !(w.ab0 == anchor)) continue;
        ++grown;
        EXPECT_FLOAT_EQ(w.r.x, float(0.3 * w.r.z)) << "starts at 30 % of its width";
        EXPECT_EQ(w.color.w, 1) << "grows with the cycle";
    }
    // A line of n sample points gives n - 1 pieces, and the shoot is made of two lines: its own
    // axis, filed under the node id, and its junction, filed under ~id.
    EXPECT_EQ(grown, axis.pts.size() - 1 + junction.pts.size() - 1);
    // The far end travels from (0, 40) to (25, 62), about 33 points, so 20 leaves room for how the
    // curve is sampled.
    EXPECT_GT(s.maxMove, 20);

    size_t leaves = 0;
    for (const LeafInst& l : s.leaves) {
        if (l.p.z < 5) continue;  // on the old trunk
        ++leaves;
        EXPECT_EQ(l.p.x, 0);
        EXPECT_EQ(l.p.y, 40);
        EXPECT_EQ(l.ang.z, 0) << "a new leaf grows from nothing";
        EXPECT_GT(l.ang.w, 0);
    }
    EXPECT_GT(leaves, 0u);
    bool bud = false;
    for (const WoodInst& w : s.wood)
        if (w.misc.x == 1) {
            bud = true;
            EXPECT_EQ(w.ab0.x, 0);
            EXPECT_EQ(w.ab0.y, 40);
            EXPECT_FLOAT_EQ(w.r.x, 0.42f * 0.01f) << "a bud grows from 0.01";
        }
    EXPECT_TRUE(bud);
}

TEST(SceneTest, ACutBranchFadesAndItsStubShowsAtOnce) {
    GrowthModel m = flatModel();
    const int64_t a = add(m, std::nullopt, {0, 0}, {0, 20}, false, 4);
    add(m, a, {0, 20}, {0, 40}, false, 4);
    const int64_t side = add(m, a, {0, 20}, {15, 25}, true, 2);
    const int64_t mid = add(m, side, {15, 25}, {30, 28}, false, 2);
    const int64_t twig = add(m, mid, {30, 28}, {35, 40}, true, 1);
    const auto before = stateOf(m);
    // A cut takes three edits that belong together: the twig is marked removed, its parent forgets
    // it, and the parent becomes a stub. The old state above still holds the twig, which is where
    // the fading pieces get their shape.
    m.nodes[size_t(twig)].removed = true;
    m.nodes[size_t(mid)].laterals.clear();
    m.nodes[size_t(mid)].stub = true;
    const auto after = stateOf(m);
    const SceneData s = buildScene(before.get(), *after);

    // Every segment of the lost twig and its junction piece fades out in place, drawn first.
    const AxisSamples& lost = before->axes[size_t(before->axisIndex.at(m.nodes[size_t(twig)].id))];
    const AxisSamples& lostJunction = before->axes[size_t(before->axisIndex.at(~m.nodes[size_t(twig)].id))];
    const size_t fading = lost.pts.size() - 1 + lostJunction.pts.size() - 1;
    // Guards the indexing below, and requires that something is drawn besides the fading pieces.
    ASSERT_GT(s.wood.size(), fading);
    for (size_t i = 0; i < fading; ++i) {
        EXPECT_EQ(s.wood[i].ab0, s.wood[i].ab1);
        EXPECT_EQ(s.wood[i].ex.z, 1);
        EXPECT_EQ(s.wood[i].ex.w, 0);
    }
    // The new state no longer contains the twig, yet the scene's bounds must still enclose it with
    // 4 points to spare while it fades: a sample at height 40 needs a top edge of at least 44.
    for (Point p : lost.pts) {
        EXPECT_LE(s.bounds.minX(), p.x - 4);
        EXPECT_GE(s.bounds.maxY(), p.y + 4);
    }

    // The stub comes right after the lateral's junction piece, without fading in.
    const int64_t sideID = m.nodes[size_t(side)].id;
    const Collar& collar = *after->axes[size_t(after->axisIndex.at(~sideID))].collar;
    // Zero can stand for "not found" because the fading pieces occupy the front of the list. The
    // check after the loop also makes `stubAt - 1` a valid index.
    size_t stubAt = 0;
    for (size_t i = 0; i < s.wood.size(); ++i)
        if (s.wood[i].misc.x == 2) stubAt = i;
    ASSERT_GT(stubAt, 0u);
    const WoodInst& cut = s.wood[stubAt];
    EXPECT_EQ(cut.ab0, cut.ab1);
    EXPECT_EQ(cut.ex, f4(0, 0, 1, 1));
    EXPECT_EQ(s.wood[stubAt - 1].collar, f4(collar.anchor.x, collar.anchor.y, collar.angle, collar.radius));

    // The lateral ends flat at its stub; the uncut trunk ends round.
    const AxisSamples& lateral = after->axes[size_t(after->axisIndex.at(sideID))];
    const AxisSamples& trunk = after->axes[size_t(after->axisIndex.at(m.nodes[size_t(a)].id))];
    // Finds the bark piece whose final position is exactly the last two samples of an axis.
    // Requiring a zero collar radius leaves out junction pieces that carry a collar. The axis
    // needs at least two points, and the returned pointer is valid only while s.wood is unchanged.
    auto lastSegment = [&](const AxisSamples& x) -> const WoodInst* {
        const size_t n = x.pts.size();
        const Float4 end = f4(x.pts[n - 2].x, x.pts[n - 2].y, x.pts[n - 1].x, x.pts[n - 1].y);
        for (const WoodInst& w : s.wood)
            if (w.misc.x == 0 && w.ab1 == end && w.collar.w == 0) return &w;
        return nullptr;
    };
    ASSERT_NE(lastSegment(lateral), nullptr);
    EXPECT_EQ(lastSegment(lateral)->misc.w, 0);
    ASSERT_NE(lastSegment(trunk), nullptr);
    const size_t n = trunk.w.size();
    EXPECT_FLOAT_EQ(lastSegment(trunk)->misc.w, float(std::max(trunk.w[n - 2], trunk.w[n - 1]) / 2));
}

TEST(SceneTest, ALeafTurningAcrossPiTakesTheShortWay) {
    // A state with a single leaf of seed 64 on node 1, which is alive at (0, 10). The leaf's seed
    // and its key in leafIndex must agree, as leaves of two states are matched by seed.
    auto leafState = [](double angle) {
        auto s = std::make_shared<DrawState>();
        s->alive = {1};
        s->pos[1] = {0, 10};
        s->start[1] = {0, 0};
        s->leaves.push_back({{0, 10}, angle, 20, 1, {0.3, 0.6, 0.2}, 0.85, 0, 1, 64, 0});
        s->leafIndex[64] = 0;
        s->bounds = {-30, -20, 60, 60};
        return s;
    };
    const auto before = leafState(3.1);
    const auto after = leafState(-3.1);
    const SceneData s = buildScene(before.get(), *after);
    ASSERT_EQ(s.leaves.size(), 1u);
    EXPECT_FLOAT_EQ(s.leaves[0].ang.x, 3.1f);
    // Going straight from 3.1 to -3.1 would swing the leaf back by 6.2 radians. The end angle is
    // instead stored as about 3.183, past pi, so that plain interpolation turns it by only 0.083.
    EXPECT_NEAR(s.leaves[0].ang.y - s.leaves[0].ang.x, 2 * std::numbers::pi - 6.2, 1e-5);
    // Turning does not count towards maxMove, whereas the growth from 0 to 20 points in the swap
    // below does.
    EXPECT_NEAR(s.maxMove, 0, 1e-12);

    // A leaf that is gone fades where it was; one that is new grows from its place on an old node.
    auto other = leafState(1);
    // Seed and index change together, so the old leaf finds no successor and the new one no
    // predecessor although both sit on the same node. One leaf therefore becomes two instances.
    other->leaves[0].seed = 65;
    other->leafIndex = {{65, 0}};
    const SceneData swap = buildScene(before.get(), *other);
    ASSERT_EQ(swap.leaves.size(), 2u);
    const LeafInst& gone = swap.leaves[0];  // sorted by node, then seed
    EXPECT_EQ(gone.ang.x, 3.1f);
    EXPECT_EQ(gone.tilt, f4(1, 1, 1, 0));
    const LeafInst& grown = swap.leaves[1];
    EXPECT_EQ(grown.p, f4(0, 10, 0, 10));
    EXPECT_EQ(grown.ang, f4(1, 1, 0, 20));
    EXPECT_EQ(swap.maxMove, 20);
}

// A piece with equal start and end values, so that each row below gets its movement solely from
// the fields it changes afterwards.
WoodInst pieceOf(Point a, Point b, double r) {
    WoodInst w;
    w.ab0 = w.ab1 = f4(a.x, a.y, b.x, b.y);
    w.r = f4(r, r, r, r);
    w.ex = f4(0.5, 0.5, 1, 1);
    w.misc = f4(0, 0, 0, 1000);
    return w;
}

LeafInst leafOf(Point p, double angle, double size) {
    LeafInst l;
    l.p = f4(p.x, p.y, p.x, p.y);
    l.ang = f4(angle, angle, size, size);
    l.tilt = f4(1, 1, 1, 1);
    return l;
}

TEST(SceneTest, MovementAndTimingFlagOfEachInstance) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct WoodRow {
        const char* name;
        WoodInst w;
        float move;
    };
    WoodInst shifted = pieceOf({20, 20}, {20, 30}, 1);
    shifted.ab1 = f4(22, 20, 22, 30);
    WoodInst lit = pieceOf({60, 20}, {60, 30}, 1);
    lit.ab1 = f4(61, 20, 61, 30);
    // The change of light adds nothing to the distance: the expected movement stays at the 1 point
    // of the shift.
    lit.ex.y = 0.52f;
    WoodInst thickened = pieceOf({0, 0}, {0, 10}, 1);
    thickened.r.w = 2.75f;
    WoodInst tipOut = pieceOf({0, 0}, {0, 10}, 1);
    // The tip starts at height 3 and ends at 10, while the base stays put; the result is the 7
    // points of the end that moves furthest.
    tipOut.ab0.w = 3;
    WoodInst broken = pieceOf({0, 0}, {0, 10}, 1);
    broken.ab1.x = nan;
    const WoodRow wood[] = {
        {"moves 2 points sideways", shifted, 2},
        {"moves 1 point and changes its light", lit, 1},
        {"grows 1.75 points thicker at one end", thickened, 1.75f},
        {"its tip grows 7 points out", tipOut, 7},
        {"still", pieceOf({5, 5}, {9, 9}, 0.5), 0},
    };
    SceneData s;
    for (const WoodRow& row : wood) s.wood.push_back(row.w);
    // The broken piece goes in after the table's rows, so the loop over the rows never reaches it
    // and only its flag is checked, through back().
    s.wood.push_back(broken);

    struct LeafRow {
        const char* name;
        LeafInst l;
        float move;
    };
    LeafInst grows = leafOf({0, 0}, 0, 10);
    grows.ang.z = 0;
    LeafInst turns = leafOf({0, 0}, 0, 20);
    // A turn counts as the arc drawn by the leaf's tip, 0.1 × 20 = 2 points. A tilt likewise
    // scales with size: a change of 0.25 on 4 points gives 1.
    turns.ang.y = 0.1f;
    LeafInst tilts = leafOf({0, 0}, 0, 4);
    tilts.tilt.y = 0.75f;
    LeafInst slides = leafOf({0, 0}, 0, 4);
    slides.p.w = -1.25f;
    const LeafRow leaves[] = {
        {"grows from nothing to 10 points", grows, 10},
        {"turns by 0.1 radians at 20 points", turns, 2},
        {"tilts by a quarter at 4 points", tilts, 1},
        {"slides 1.25 points down", slides, 1.25f},
    };
    for (const LeafRow& row : leaves) s.leaves.push_back(row.l);
    // Must run before the flags are read. The comparison with fastMove is strict, so a movement
    // exactly at the limit leaves the flag at 0.
    markChanges(s);

    for (size_t i = 0; i < std::size(wood); ++i) {
        EXPECT_NEAR(movement(s.wood[i]), wood[i].move, 1e-5) << wood[i].name;
        EXPECT_EQ(s.wood[i].color.w, wood[i].move > fastMove ? 1 : 0) << wood[i].name;
    }
    EXPECT_EQ(s.wood.back().color.w, 0) << "a piece with a value that is no number counts as still";
    for (size_t i = 0; i < std::size(leaves); ++i) {
        EXPECT_NEAR(movement(s.leaves[i]), leaves[i].move, 1e-5) << leaves[i].name;
        EXPECT_EQ(s.leaves[i].fall.y, leaves[i].move > fastMove ? 1 : 0) << leaves[i].name;
    }
}

// Between two slow steps a piece left to the slow rhythm may lag by at most a pixel.
TEST(SceneTest, FrameMoveIsAPixelPerSlowStepAndNeverBelowFastMove) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        double pxPerPt;
        double steps;
        double want;
    };
    // A piece moving d points a cycle shifts d × pxPerPt / steps pixels per slow step, so one
    // pixel allows steps / pxPerPt points: 12 / 2 = 6. Zoomed far in, 4 / 16 = 0.25 is raised to
    // 1.5, which is also the answer for input that gives no usable quotient.
    const Row rows[] = {
        {"one pixel per point, twelve steps", 1, 12, 12},
        {"a double-density screen", 2, 12, 6},
        {"a view zoomed out", 0.5, 12, 24},
        {"a view zoomed far in", 16, 4, 1.5},
        {"no slow steps", 1, 0, 1.5},
        {"no pixels", 0, 12, 1.5},
        {"a pixel size that is no number", std::nan(""), 12, 1.5},
        {"endless steps", 1, inf, 1.5},
    };
    for (const Row& row : rows) EXPECT_DOUBLE_EQ(frameMove(row.pxPerPt, row.steps), row.want) << row.name;
}

// What moves by at most a pixel in a whole cycle is faded from its start to its end picture.
TEST(SceneTest, FadeMoveIsAPixelAndNeverAboveFrameMove) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        double pxPerPt;
        double steps;
        double want;
    };
    // One pixel is 1 / pxPerPt points, capped by frameMove. At 0.5 pixels per point and half a
    // step, 1 / 0.5 = 2 is cut to 1.5, as frameMove raises its own quotient of 1 to 1.5. An
    // unusable pixel size gives 0 here, not 1.5; with 1e-320 the division overflows to infinity
    // and counts as unusable too.
    const Row rows[] = {
        {"one pixel per point", 1, 12, 1},
        {"a double-density screen", 2, 12, 0.5},
        {"a view zoomed out", 0.5, 12, 2},
        {"a view zoomed out, half a step a cycle", 0.5, 0.5, 1.5},
        {"no slow steps, zoomed out", 0.25, 0, 1.5},
        {"no pixels", 0, 12, 0},
        {"a pixel size that is no number", std::nan(""), 12, 0},
        {"pixels too small to count", 1e-320, 12, 0},
        {"endless steps", 1, inf, 1},
    };
    for (const Row& row : rows) EXPECT_DOUBLE_EQ(fadeMove(row.pxPerPt, row.steps), row.want) << row.name;
}

}  // namespace
}  // namespace verdany
