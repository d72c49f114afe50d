#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include <gtest/gtest.h>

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

using Cell = std::pair<int64_t, int64_t>;

Float4 f4(double x, double y, double z, double w) {
    return {float(x), float(y), float(z), float(w)};
}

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

bool still(const WoodInst& w) {
    return w.ab0 == w.ab1 && w.r.x == w.r.z && w.r.y == w.r.w && w.arc.x == w.arc.z && w.arc.y == w.arc.w &&
           w.ex.x == w.ex.y && w.ex.z == w.ex.w;
}

void expectQuiet(const SceneData& s) {
    EXPECT_TRUE(s.slowTiles.empty());
    EXPECT_TRUE(s.fastTiles.empty());
    EXPECT_TRUE(s.slowWood.empty());
    EXPECT_TRUE(s.fastWood.empty());
    EXPECT_TRUE(s.fastLeaves.empty());
    EXPECT_TRUE(s.movingLeaves.empty());
    EXPECT_EQ(s.stillLeaves.size(), s.leaves.size());
    for (const WoodInst& w : s.wood) EXPECT_EQ(w.color.w, 0);
    for (const LeafInst& l : s.leaves) EXPECT_EQ(l.fall.y, 0);
}

TEST(SceneTest, WithoutAnOldStateNothingMoves) {
    const auto state = stateOf(smallPlant());
    const SceneData s = buildScene(nullptr, *state);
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
        EXPECT_LT(l.fall.x - std::floor(l.fall.x), 0.99f);
    }
    expectQuiet(s);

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
        ASSERT_EQ(axis.ribbon.has_value(), leaf) << "axis " << axis.id;
        if (!leaf) continue;
        EXPECT_GT(axis.ribbon->g, axis.ribbon->r);
        EXPECT_GT(axis.ribbon->g, axis.ribbon->b);
        if (axis.id < 0) continue;
        ++straps;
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
    const auto before = stateOf(m);
    const int64_t shoot = add(m, b, {0, 40}, {15, 50}, true, 1);
    const int64_t on = add(m, shoot, {15, 50}, {25, 62}, false, 1);
    m.nodes[size_t(on)].tip = Bud{};
    const auto after = stateOf(m);
    const SceneData s = buildScene(before.get(), *after);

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
    EXPECT_EQ(grown, axis.pts.size() - 1 + junction.pts.size() - 1);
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
    m.nodes[size_t(twig)].removed = true;
    m.nodes[size_t(mid)].laterals.clear();
    m.nodes[size_t(mid)].stub = true;
    const auto after = stateOf(m);
    const SceneData s = buildScene(before.get(), *after);

    // Every segment of the lost twig and its junction piece fades out in place, drawn first.
    const AxisSamples& lost = before->axes[size_t(before->axisIndex.at(m.nodes[size_t(twig)].id))];
    const AxisSamples& lostJunction = before->axes[size_t(before->axisIndex.at(~m.nodes[size_t(twig)].id))];
    const size_t fading = lost.pts.size() - 1 + lostJunction.pts.size() - 1;
    ASSERT_GT(s.wood.size(), fading);
    for (size_t i = 0; i < fading; ++i) {
        EXPECT_EQ(s.wood[i].ab0, s.wood[i].ab1);
        EXPECT_EQ(s.wood[i].ex.z, 1);
        EXPECT_EQ(s.wood[i].ex.w, 0);
    }
    for (Point p : lost.pts) {
        EXPECT_LE(s.bounds.minX(), p.x - 4);
        EXPECT_GE(s.bounds.maxY(), p.y + 4);
    }

    // The stub comes right after the lateral's junction piece, without fading in.
    const int64_t sideID = m.nodes[size_t(side)].id;
    const Collar& collar = *after->axes[size_t(after->axisIndex.at(~sideID))].collar;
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
    EXPECT_NEAR(s.leaves[0].ang.y - s.leaves[0].ang.x, 2 * std::numbers::pi - 6.2, 1e-5);
    EXPECT_NEAR(s.maxMove, 0, 1e-12);

    // A leaf that is gone fades where it was; one that is new grows from its place on an old node.
    auto other = leafState(1);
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

TEST(SceneTest, SlowAndFastTilesOfASmallMove) {
    SceneData s;
    auto piece = [](Point a, Point b, double r) {
        WoodInst w;
        w.ab0 = w.ab1 = f4(a.x, a.y, b.x, b.y);
        w.r = f4(r, r, r, r);
        w.ex = f4(0.5, 0.5, 1, 1);
        w.misc = f4(0, 0, 0, 1000);
        return w;
    };
    WoodInst fast = piece({20, 20}, {20, 30}, 1);
    fast.ab1 = f4(22, 20, 22, 30);
    WoodInst slow = piece({60, 20}, {60, 30}, 1);
    slow.ab1 = f4(61, 20, 61, 30);
    slow.ex.y = 0.52f;
    WoodInst beside = piece({24, 24}, {30, 24}, 0.5);
    WoodInst far = piece({100, 100}, {110, 100}, 1);
    s.wood = {fast, slow, beside, far};
    LeafInst near;
    near.p = f4(26, 28, 26, 28);
    near.ang = f4(0, 0, 4, 4);
    near.tilt = f4(1, 1, 1, 1);
    LeafInst growing = near;
    growing.p = f4(100, 120, 100, 120);
    growing.ang = f4(0, 0, 0, 10);
    LeafInst away = near;
    away.p = f4(150, 150, 150, 150);
    s.leaves = {near, growing, away};
    markChanges(s);

    // The fast piece sweeps x 17.5 .. 24.5 and y 17.5 .. 32.5: columns 2..3, rows 2..4.
    std::set<Cell> fastCells;
    for (const Rect& r : s.fastTiles) {
        EXPECT_EQ(r.width, woodTile);
        fastCells.insert({int64_t(r.x / woodTile), int64_t(r.y / woodTile)});
    }
    std::set<Cell> want;
    for (int64_t c = 2; c <= 3; ++c)
        for (int64_t r = 2; r <= 4; ++r) want.insert({c, r});
    EXPECT_EQ(fastCells, want);
    std::set<Cell> slowCells;
    for (const Rect& r : s.slowTiles) slowCells.insert({int64_t(r.x / woodTile), int64_t(r.y / woodTile)});
    for (int64_t c = 7; c <= 7; ++c)
        for (int64_t r = 2; r <= 4; ++r) want.insert({c, r});
    EXPECT_EQ(slowCells, want) << "a 1-point move with a light change is slow, not fast";

    EXPECT_EQ(s.wood[0].color.w, 1);
    EXPECT_EQ(s.wood[1].color.w, 0);
    ASSERT_EQ(s.slowWood.size(), 3u);
    EXPECT_EQ(s.slowWood[0], s.wood[0]);
    EXPECT_EQ(s.slowWood[1], s.wood[1]);
    EXPECT_EQ(s.slowWood[2], s.wood[2]) << "still wood inside a changed tile is redrawn";
    ASSERT_EQ(s.fastWood.size(), 2u);
    EXPECT_EQ(s.fastWood[1], s.wood[2]);

    ASSERT_EQ(s.movingLeaves.size(), 1u);
    EXPECT_EQ(s.movingLeaves[0].fall.y, 1);
    ASSERT_EQ(s.stillLeaves.size(), 2u);
    ASSERT_EQ(s.fastLeaves.size(), 1u);
    EXPECT_EQ(s.fastLeaves[0], s.leaves[0]);
}

TEST(SceneTest, TilesLeftOfTheOriginAndFarOffScreen) {
    auto moving = [](Point a, Point b, Point by) {
        WoodInst w;
        w.ab0 = f4(a.x, a.y, b.x, b.y);
        w.ab1 = f4(a.x + by.x, a.y + by.y, b.x + by.x, b.y + by.y);
        w.r = f4(1, 1, 1, 1);
        w.ex = f4(0.5, 0.5, 1, 1);
        return w;
    };
    SceneData left;
    left.wood = {moving({-40, -30}, {-20, -30}, {-3, 0})};
    markChanges(left);
    ASSERT_EQ(left.fastTiles.size(), 1u);
    EXPECT_EQ(left.fastTiles[0], (Rect{0, 0, woodTile, woodTile})) << "clamped into column and row 0";

    // A model far away, and a piece sweeping across a billion points, keep the tiles within the grid.
    SceneData far;
    far.wood = {moving({1e12, 1e12}, {1e12, 1e12 + 1e6}, {1e6, 0}), moving({0, 4}, {1e9, 4}, {0, 2})};
    markChanges(far);
    EXPECT_LE(far.slowTiles.size(), size_t(2 * maxTiles + 1));
    EXPECT_EQ(far.fastWood.size(), 2u);
    for (const Rect& r : far.slowTiles) {
        EXPECT_LT(r.x, double(maxTiles) * woodTile);
        EXPECT_LT(r.y, double(maxTiles) * woodTile);
    }

    // A tile 100000 rows up is not the tile one column to the right of the origin.
    SceneData high;
    high.wood = {moving({2, 800002}, {4, 800002}, {0, 3}), moving({10, 4}, {14, 4}, {0, 0})};
    high.wood[1].r = f4(0.5, 0.5, 0.5, 0.5);
    markChanges(high);
    ASSERT_EQ(high.slowWood.size(), 1u);
    EXPECT_EQ(high.slowWood[0], high.wood[0]);
}

// The change marking written out cell by cell, to hold the tile grid to.
struct Marked {
    std::set<Cell> slow, fast;
    std::vector<size_t> slowWood, fastWood, moving, fastLeaves;
};

Marked markedByHand(const SceneData& s) {
    auto cells = [](double x0, double y0, double x1, double y1) {
        std::set<Cell> out;
        auto t = [](double q) { return std::max<int64_t>(0, int64_t(std::floor(q / woodTile))); };
        for (int64_t c = t(x0); c <= t(x1); ++c)
            for (int64_t r = t(y0); r <= t(y1); ++r) out.insert({c, r});
        return out;
    };
    auto touches = [](const std::set<Cell>& a, const std::set<Cell>& b) {
        for (const Cell& c : a)
            if (b.count(c)) return true;
        return false;
    };
    Marked m;
    std::vector<std::set<Cell>> of;
    for (const WoodInst& w : s.wood) {
        const double g = std::max({double(w.r.x), double(w.r.y), double(w.r.z), double(w.r.w), 0.02}) + 1.5;
        of.push_back(cells(std::min({w.ab0.x, w.ab0.z, w.ab1.x, w.ab1.z}) - g,
                           std::min({w.ab0.y, w.ab0.w, w.ab1.y, w.ab1.w}) - g,
                           std::max({w.ab0.x, w.ab0.z, w.ab1.x, w.ab1.z}) + g,
                           std::max({w.ab0.y, w.ab0.w, w.ab1.y, w.ab1.w}) + g));
        const float move =
            std::max({std::abs(w.ab1.x - w.ab0.x), std::abs(w.ab1.y - w.ab0.y), std::abs(w.ab1.z - w.ab0.z),
                      std::abs(w.ab1.w - w.ab0.w), std::abs(w.r.z - w.r.x), std::abs(w.r.w - w.r.y)});
        if (move > 0.05f || std::abs(w.ex.y - w.ex.x) > 0.01f || std::abs(w.ex.w - w.ex.z) > 0.001f)
            m.slow.insert(of.back().begin(), of.back().end());
        if (move > 1.5f) m.fast.insert(of.back().begin(), of.back().end());
    }
    for (size_t i = 0; i < of.size(); ++i) {
        if (touches(of[i], m.slow)) m.slowWood.push_back(i);
        if (touches(of[i], m.fast)) m.fastWood.push_back(i);
    }
    for (size_t i = 0; i < s.leaves.size(); ++i) {
        const LeafInst& l = s.leaves[i];
        const float big = std::max(l.ang.z, l.ang.w);
        const float move =
            std::max({std::abs(l.ang.w - l.ang.z), std::abs(l.p.z - l.p.x), std::abs(l.p.w - l.p.y),
                      std::abs(l.ang.y - l.ang.x) * big, std::abs(l.tilt.y - l.tilt.x) * big});
        if (move > 1.5f) {
            m.moving.push_back(i);
            continue;
        }
        std::set<Cell> box;
        for (int end = 0; end < 2; ++end) {
            const double px = end ? l.p.z : l.p.x, py = end ? l.p.w : l.p.y;
            const double a = end ? l.ang.y : l.ang.x, size = end ? l.ang.w : l.ang.z;
            const double tx = px + std::cos(a) * size * 1.05, ty = py + std::sin(a) * size * 1.05;
            const double g = 0.33 * size + 1.5;
            const auto c =
                cells(std::min(px, tx) - g, std::min(py, ty) - g, std::max(px, tx) + g, std::max(py, ty) + g);
            box.insert(c.begin(), c.end());
        }
        if (touches(box, m.fast)) m.fastLeaves.push_back(i);
    }
    return m;
}

TEST(SceneTest, TileGridMarksWhatACellByCellWalkMarks) {
    SplitMix64 rng(2024);
    auto u = [&](double lo, double hi) { return lo + (hi - lo) * rng.nextDouble(); };
    for (int round = 0; round < 20; ++round) {
        SceneData s;
        for (int i = 0; i < 60; ++i) {
            WoodInst w;
            const double x = u(-20, 300), y = u(-20, 300);
            w.ab0 = f4(x, y, x + u(-20, 20), y + u(-20, 20));
            const double kind = u(0, 1);
            const double by = kind < 0.5 ? 0 : kind < 0.8 ? u(-1, 1) : u(-8, 8);
            w.ab1 = f4(w.ab0.x + by, w.ab0.y, w.ab0.z + by, w.ab0.w - by);
            w.r = f4(u(0, 3), u(0, 3), u(0, 3), u(0, 3));
            if (kind < 0.5) w.r.z = w.r.x, w.r.w = w.r.y;
            w.ex = f4(0.5, u(0, 1) < 0.2 ? 0.6 : 0.5, 1, 1);
            s.wood.push_back(w);
        }
        for (int i = 0; i < 40; ++i) {
            LeafInst l;
            const double x = u(0, 300), y = u(0, 300);
            const double by = u(0, 1) < 0.7 ? 0 : u(-5, 5);
            l.p = f4(x, y, x + by, y);
            l.ang = f4(u(-3, 3), u(-3, 3), u(0, 20), u(0, 20));
            if (by == 0) l.ang.y = l.ang.x, l.ang.w = l.ang.z;
            l.tilt = f4(1, 1, 1, 1);
            s.leaves.push_back(l);
        }
        markChanges(s);
        const Marked want = markedByHand(s);

        std::set<Cell> slow, fast;
        for (const Rect& r : s.slowTiles) slow.insert({int64_t(r.x / woodTile), int64_t(r.y / woodTile)});
        for (const Rect& r : s.fastTiles) fast.insert({int64_t(r.x / woodTile), int64_t(r.y / woodTile)});
        EXPECT_EQ(slow.size(), s.slowTiles.size()) << "each tile once";
        EXPECT_EQ(slow, want.slow) << round;
        EXPECT_EQ(fast, want.fast) << round;
        ASSERT_EQ(s.slowWood.size(), want.slowWood.size()) << round;
        for (size_t i = 0; i < want.slowWood.size(); ++i) EXPECT_EQ(s.slowWood[i], s.wood[want.slowWood[i]]);
        ASSERT_EQ(s.fastWood.size(), want.fastWood.size()) << round;
        for (size_t i = 0; i < want.fastWood.size(); ++i) EXPECT_EQ(s.fastWood[i], s.wood[want.fastWood[i]]);
        ASSERT_EQ(s.movingLeaves.size(), want.moving.size()) << round;
        ASSERT_EQ(s.fastLeaves.size(), want.fastLeaves.size()) << round;
        for (size_t i = 0; i < want.fastLeaves.size(); ++i)
            EXPECT_EQ(s.fastLeaves[i], s.leaves[want.fastLeaves[i]]);
    }
}

}  // namespace
}  // namespace verdany
