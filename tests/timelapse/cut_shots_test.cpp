/*
 * Checks how a cut is shown in the film: where the tool moves, when the pieces drop, what the
 * solid model keeps, how finely a piece is drawn and which way the plant faces. Most cases call
 * one function with a table of inputs. The Cutting fixture instead shares a plan, a pace and a
 * scene, and its cut helper lets CutShots write into that scene. What one cut leaves in
 * scene.shots is therefore what the next one finds, which the test of the parked shears relies on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/growth_model.h"
#include "core/species.h"
#include "timelapse/cut_shots.h"
#include "timelapse/falling_piece.h"
#include "timelapse/film_yaw.h"

namespace verdany::test {
namespace {

// The order of the points does not decide the sign: a direction to the left is turned round, and
// so is a column listed upwards, since y grows upwards and (0, -1) is down. A single point has no
// direction and falls back to (1, 0).
TEST(LineDirection, PointsRightOrDown) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        Point direction;
    } cases[] = {
        {"one point", {{3, 4}}, {1, 0}},
        {"a row to the left still points right", {{10, 0}, {5, 0}, {0, 0}}, {1, 0}},
        {"a column points down", {{0, 0}, {0, 5}, {0, 10}}, {0, -1}},
        {"a diagonal rising to the right", {{0, 0}, {1, 1}, {2, 2}}, {std::sqrt(0.5), std::sqrt(0.5)}},
    };
    for (const Case& c : cases) {
        const Point d = lineDirection(c.points);
        EXPECT_NEAR(d.x, c.direction.x, 1e-9) << c.name;
        EXPECT_NEAR(d.y, c.direction.y, 1e-9) << c.name;
    }
}

TEST(EasedPassage, FindsWhereTheSmoothSweepPasses) {
    // easedPassage inverts the curve u²(3 − 2u), so putting its result back in has to give the
    // target: for 0.5, 0.25 · 2 = 0.5.
    for (const double target : {0.0, 0.1, 0.5, 0.9}) {
        const double u = easedPassage(target);
        EXPECT_NEAR(u * u * (3 - 2 * u), target, 1e-5) << target;
    }
}

FoundCut cutAt(Point p, int64_t id) {
    FoundCut cut;
    cut.rootID = id;
    cut.point = p;
    cut.point3 = {p.x, p.y, 0};
    return cut;
}

// Three cuts in a plan of a cut, a before-cut record and another cut, both paused on the same tool.
class Cutting : public ::testing::Test {
protected:
    // The pauses are keyed by seq, 1 and 3, whereas the tests name a cut by its position in
    // `files`, 0 and 2.
    void SetUp() override {
        plan.files = {{.seq = 1, .kind = HistoryKind::afterCut},
                      {.seq = 2, .kind = HistoryKind::beforeCut},
                      {.seq = 3, .kind = HistoryKind::afterCut},
                      {.seq = 4, .kind = HistoryKind::cycle}};
        pace.pauses = {1, 3};
        plan.pauses = {{1, {ToolKind::shears, 1}}, {3, {ToolKind::shears, 1}}};
    }
    // Made anew for each call, so a test can change the pace or the plan first, as the axe test
    // does with toolScale.
    CutShots shots() const { return CutShots(plan, pace, framing, 40, 30); }
    std::vector<int64_t> cut(ToolKind tool, const std::vector<FoundCut>& cuts, size_t position, int64_t n) {
        // A named local, because the lambda below refers to it while cutShot runs. The lambda
        // ignores its second argument, so a cut's spot stays where it is throughout the shot.
        const CutShots s = shots();
        return s.cutShot(
            tool, cuts, n, before, PotKind::standard(), position,
            [&](const FoundCut& c, int64_t) { return s.flatSpot(c); }, scene);
    }

    TimeLapsePlan plan;
    Pace pace;
    Framing framing{.view = {0, 0, 400, 400}, .scale = 1};
    GrowthModel before{Species::latifoglia(), {200, 40}, 1, 1};
    FilmScene scene;
};

TEST_F(Cutting, ShearsStayParkedForTheNextCutAndStartFromThere) {
    // From position 0 the next cut is at 2, past the before-cut record, and its pause has the
    // shears too. The axe does not match that tool, and after position 2 only a cycle follows.
    EXPECT_TRUE(shots().chained(0, ToolKind::shears));
    EXPECT_FALSE(shots().chained(0, ToolKind::axe));
    EXPECT_FALSE(shots().chained(2, ToolKind::shears));

    cut(ToolKind::shears, {cutAt({250, 200}, 7)}, 0, 12);
    ASSERT_EQ(scene.shots.size(), 1u);
    // Without leaveAt the shot has no end and stays parked.
    EXPECT_FALSE(scene.shots[0].leaveAt);
    // Copied, because the second cut rewrites this shot and its keys.
    const ToolPose closed = scene.shots[0].keys.back().pose;
    EXPECT_EQ(closed.p, (Point{250, 200}));
    EXPECT_DOUBLE_EQ(closed.scale, 0.84);

    // Later than the 12 frames of the first cut, so that the start of the shot taken over can be
    // told from its old one.
    scene.written = 20;
    cut(ToolKind::shears, {cutAt({180, 260}, 9)}, 2, 12);
    ASSERT_EQ(scene.shots.size(), 1u) << "the parked shot was taken over";
    EXPECT_EQ(scene.shots[0].keys.front().pose, closed);
    EXPECT_EQ(scene.shots[0].start, 20);
    ASSERT_TRUE(scene.shots[0].leaveAt);
    // No cut follows, so the shears leave now. 0.4 s is the 12 frames of this cut at 30 a second.
    EXPECT_DOUBLE_EQ(*scene.shots[0].leaveAt, 0.4);
}

TEST_F(Cutting, TheAxeDropsEachPieceAsItsBladePasses) {
    pace.toolScale = 1;
    const int64_t n = 20;
    // Given right to left, the blade sweeps them left to right.
    const std::vector<int64_t> drops =
        cut(ToolKind::axe, {cutAt({300, 200}, 3), cutAt({200, 200}, 2), cutAt({100, 200}, 1)}, 2, n);
    ASSERT_EQ(drops.size(), 3u);
    // The drops keep the order of the cuts given, not that of the sweep: drops[2] belongs to x
    // 100, which the blade reaches first, and drops[0] to x 300, reached last.
    EXPECT_GT(drops[0], drops[1]);
    EXPECT_GT(drops[1], drops[2]);
    EXPECT_LE(drops[0], n);
    EXPECT_GE(drops[2], 6);  // not before the blade arrives at 0.2 s
    ASSERT_EQ(scene.shots.size(), 1u);
    const ToolShot& axe = scene.shots[0];
    ASSERT_TRUE(axe.chop);
    // The sweep overshoots the outermost cuts by 12 on either side, running from 88 to 312.
    EXPECT_EQ(axe.keys[1].pose.p, (Point{100 - 12, 200}));
    EXPECT_EQ(axe.keys[2].pose.p, (Point{300 + 12, 200}));
}

TEST_F(Cutting, OtherToolsMakeNoShotAndDropAtTheEnd) {
    // With no tool to wait for, the piece drops at n, here 9.
    EXPECT_EQ(cut(ToolKind::water, {cutAt({1, 1}, 1)}, 0, 9), (std::vector<int64_t>{9}));
    EXPECT_TRUE(scene.shots.empty());
    // The gardener does get a shot, with a ring. It is centred 37.8 above the plant's base point
    // (200, 40), not on the cut at (1, 1).
    cut(ToolKind::gardener, {cutAt({1, 1}, 1)}, 0, 9);
    ASSERT_EQ(scene.shots.size(), 1u);
    ASSERT_TRUE(scene.shots[0].ring);
    EXPECT_EQ(scene.shots[0].ring->center, (Point{200, 40 + 37.8}));
}

TEST(SolidWithout, RemovesThePieceAndLeavesTheStub) {
    GrowthModel model(Species::latifoglia(), {0, 0}, 1, 1);
    Node a;
    a.id = 1;
    a.pos = {0, 10};
    a.width = 2;
    Node b = a;
    b.id = 2;
    b.parent = 0;
    b.start = {0, 10};
    b.pos = {0, 20};
    // Buds and a leaf time are given here so that the expectations can show the stub losing them.
    b.buds.resize(1);
    b.leafUntil = 40;
    Node c = b;
    c.id = 3;
    c.parent = 1;
    model.nodes = NodeList{a, b, c};
    // `root` and the nodes' parents are indices, while rootID and ids hold node ids, which are one
    // higher here. The cut has an end, so node 2 stays as a stub up to it and only node 3 goes.
    FoundCut cut{.root = 1, .rootID = 2, .ids = {3}, .end = FoundCut::End{{0, 14}, 1.5}};
    const GrowthModel cutModel = solidWithout(model, cut);
    EXPECT_FALSE(cutModel.nodes[0].removed);
    EXPECT_TRUE(cutModel.nodes[2].removed);
    const Node& stub = cutModel.nodes[1];
    EXPECT_TRUE(stub.stub);
    EXPECT_EQ(stub.pos, (Point{0, 14}));
    EXPECT_EQ(stub.z, 1.5);
    EXPECT_TRUE(stub.buds.empty());
    EXPECT_EQ(stub.leafUntil, 0);
    EXPECT_FALSE(model.nodes[1].stub) << "the original is untouched";
}

// The cap is on pixels, so the scale falls with a square root. 2000 × 3000 points at scale 2 make
// 24 million pixels, just the cap; 4000 × 6000 would make 96 million, four times that, so the
// scale is halved to 1.
TEST(PiecePixels, ALargePieceIsDrawnCoarserNotCropped) {
    struct Case {
        const char* name;
        Rect box;
        double scale;
        double expected;
    } cases[] = {
        {"a small piece at the film's scale", {0, 0, 100, 100}, 3, 3},
        {"exactly at the cap", {0, 0, 2000, 3000}, 2, 2},
        {"beyond the cap", {0, 0, 4000, 6000}, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(piecePixelsPerPoint(c.box, c.scale), c.expected) << c.name;
        const double p = piecePixelsPerPoint(c.box, c.scale);
        EXPECT_LE(p * p * c.box.width * c.box.height, maxPiecePixels * (1 + 1e-12)) << c.name;
    }
}

// Between 0.1 and 2π − 0.1 the shorter way is −0.2, and half of it leads to 0. For the orbit, 360
// frames at 30 a second are 12 s, half of a 24 s turn, added to today's 1.5.
TEST(FilmYaw, EverySide) {
    using Side = TimeLapseOptions::Side;
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        Side side;
        double previous, angle, f;
        int64_t written;
        double yaw;
    } cases[] = {
        {"fixed", Side::fixed(0.7), 0, 2, 0.5, 0, 0.7},
        {"today's side", Side::current(), 0, 2, 0.5, 0, 1.5},
        {"history halfway", Side::history(), 0, 1, 0.5, 0, 0.5},
        {"history the shorter way round", Side::history(), 0.1, 2 * pi - 0.1, 0.5, 0, 0},
        {"history clamps the fraction", Side::history(), 0, 1, 3, 0, 1},
        {"orbit: half a turn after 12 s of 24", Side::orbit(), 0, 0, 1, 360, 1.5 + pi},
    };
    for (const Case& c : cases) {
        const FilmYaw yaw{.side = c.side, .today = 1.5, .orbitSecondsPerTurn = 24, .fps = 30};
        EXPECT_NEAR(yaw.of(c.previous, c.angle, c.f, c.written), c.yaw, 1e-12) << c.name;
    }
    // A cut's spot under the history side stands at the previous state's angle.
    const FilmYaw history{.side = Side::history(), .today = 1.5};
    EXPECT_DOUBLE_EQ(history.spot(0.3, 99), 0.3);
    // An orbit never turns faster than once in half a second.
    const FilmYaw quick{.side = Side::orbit(), .today = 0, .orbitSecondsPerTurn = 0.01, .fps = 30};
    // The 0.01 s asked for is raised to 0.5 s, which is 15 frames at 30 a second: one full turn,
    // given as 2π and not wrapped to 0.
    EXPECT_NEAR(quick.of(0, 0, 1, 15), 2 * pi, 1e-12);
}

}  // namespace
}  // namespace verdany::test
