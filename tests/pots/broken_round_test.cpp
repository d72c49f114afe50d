#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pot_fixtures.h"
#include "pots/broken_leaks.h"
#include "pots/broken_round.h"
#include "pots/wear_rng.h"

namespace verdany::test {
namespace {

BrokenRound shapeOf(const PotKind& kind, int64_t seed) {
    WearRNG rng(wearSeed(seed, 977, kind.width));
    return BrokenRound(kind, seed, rng);
}

TEST(BrokenRoundTest, AtReadsAPolylineOfDescendingHeight) {
    const Polyline line{{1, 10}, {3, 0}, {-5, -10}};
    struct Case {
        const char* name;
        double y;
        double s;
    };
    const Case cases[] = {
        {"above the first point", 20, 1}, {"at the first point", 10, 1},   {"on the first segment", 5, 2},
        {"at an inner point", 0, 3},      {"on the last segment", -5, -1}, {"below every point", -30, -5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(BrokenRound::at(line, c.y), c.s) << c.name;
    // A flat step does not divide by zero.
    EXPECT_TRUE(std::isfinite(BrokenRound::at({{0, 1}, {4, 1}, {6, 0}}, 0.5)));
}

TEST(BrokenRoundTest, AtOnAnEmptyPolylineIsZero) {
    EXPECT_EQ(BrokenRound::at({}, 3), 0);
}

// The shape comes from the flat broken pot's stream: the flat shape first, so that flat and turned
// pictures of a pot break on the same lines.
TEST(BrokenRoundTest, StartsFromTheFlatBrokenShape) {
    for (const PotKind& kind : PotKind::all()) {
        WearRNG flat(wearSeed(7, 977, kind.width));
        const BrokenShapeD d = brokenShapeD(kind, {0, 0}, 7, flat);
        const BrokenRound round = shapeOf(kind, 7);
        EXPECT_EQ(round.d.line, d.line) << kind.id;
        EXPECT_EQ(round.d.cross, d.cross) << kind.id;
        ASSERT_EQ(round.split.size(), d.line.size());
        for (size_t i = 0; i < d.line.size(); ++i) EXPECT_EQ(round.split[i].y(), d.line[i].y());
        // The second line runs half a turn from the first, and both run down past the bottom.
        EXPECT_NEAR(round.back.front().x() - round.split.front().x(), round.C / 2, 1e-9);
        EXPECT_LT(round.back.back().y(), -kind.height);
        EXPECT_FALSE(round.edge.empty());
        EXPECT_EQ(round.rise.back().y(), 10);
    }
}

// Each piece moves sideways most when its lean points across the view and not at all when it points
// at the viewer or away; the first piece leans by the full angle, the second by 0.6 of it.
TEST(BrokenRoundTest, ShiftOfTheTwoPieces) {
    const PotKind kind = potKind("medio");
    const BrokenRound b = shapeOf(kind, 4);
    const double facing = b.split.front().x() / b.Rs;
    const double theta1 = facing + b.d.side * M_PI / 2;
    const double theta2 = facing - b.d.side * M_PI / 2;
    const double y = -20;
    const double h = y + kind.height;
    EXPECT_NEAR(b.shift(true, y, theta1), 0, 1e-12);
    EXPECT_NEAR(b.shift(false, y, theta2), 0, 1e-12);
    EXPECT_NEAR(b.shift(true, y, theta1 - M_PI / 2), b.d.a * h + 2, 1e-12);
    EXPECT_NEAR(b.shift(false, y, theta2 - M_PI / 2), 0.6 * b.d.a * h + 1.5, 1e-12);
    // Below the bottom only the offset remains.
    EXPECT_NEAR(b.shift(true, -kind.height - 5, theta1 - M_PI / 2), 2, 1e-12);
}

// A root moves with the piece it starts on: the arc from `split` to `back` in the direction of growing
// s is the first piece when the pot breaks open to the right.
TEST(BrokenRoundTest, LeanedMovesARootWithItsPiece) {
    for (const int64_t seed : {4, 5}) {
        const PotKind kind = potKind("medio");
        const BrokenRound b = shapeOf(kind, seed);
        const double y = -30;
        const double u = BrokenRound::at(b.split, y);
        const double v = BrokenRound::at(b.back, y);
        const double inside = u + std::fmod(std::fmod(v - u, b.C) + b.C, b.C) / 2;
        const double phi = inside / b.Rs;
        Root3D root{.pts = {{30 * std::sin(phi), y, 30 * std::cos(phi)}, {0, y - 5, 0}},
                    .hw = {1, 1},
                    .start = Root3D::Start{{1, 0, 1}, 2}};
        const bool first = b.d.side > 0;
        EXPECT_EQ(b.onFirst(inside, y), first) << seed;
        const Root3D moved = b.leaned(root);
        const double facing = b.split.front().x() / b.Rs;
        const double theta = first ? facing + b.d.side * M_PI / 2 : facing - b.d.side * M_PI / 2;
        const double m = first ? b.d.a * (y + kind.height) + 2 : 0.6 * b.d.a * (y + kind.height) + 1.5;
        EXPECT_NEAR(moved.pts[0].x, root.pts[0].x + std::sin(theta) * m, 1e-9) << seed;
        EXPECT_NEAR(moved.pts[0].z, root.pts[0].z + std::cos(theta) * m, 1e-9) << seed;
        EXPECT_EQ(moved.pts[0].y, y);
        // Above the rim a point moves as the rim does.
        const double mRim = first ? b.d.a * kind.height + 2 : 0.6 * b.d.a * kind.height + 1.5;
        EXPECT_NEAR(moved.start->p.x, 1 + std::sin(theta) * mRim, 1e-9);
        EXPECT_EQ(moved.start->r, 2);
        EXPECT_EQ(moved.hw, root.hw);
        // Outside the arc the other piece carries it.
        EXPECT_NE(b.onFirst(inside + b.C / 2, y), first);
    }
    const BrokenRound b = shapeOf(potKind("piccolo"), 1);
    EXPECT_TRUE(b.leaned(Root3D{}).pts.empty());
}

TEST(BrokenLeaksTest, SameOnlyForTheKindIdAndSeed) {
    const BrokenLeaks leaks(potKind("grande"), 12);
    EXPECT_TRUE(leaks.same(potKind("grande"), 12));
    EXPECT_TRUE(leaks.same(*PotKind::find(std::string("molto-grande")), 12));
    EXPECT_FALSE(leaks.same(potKind("grande"), 13));
    EXPECT_FALSE(leaks.same(potKind("medio"), 12));
    // A fully worn pot has all three base cracks.
    EXPECT_EQ(leaks.exits().size(), 3u);
}

TEST(BrokenLeaksTest, RoutesFollowTheBreakThatFacesTheViewer) {
    const PotKind kind = potKind("medio");
    const Point base{300, 200};
    const BrokenLeaks leaks(kind, 4);
    const BrokenRound& b = leaks.shape();
    const double front = b.split.front().x() / b.Rs;

    const LeakRoutes facing = leaks.routes(base, 310, front);
    ASSERT_GE(facing.size(), 2u);
    const LeakRoute& crack = facing.front();
    EXPECT_EQ(crack.hiddenTo, 0);
    EXPECT_EQ(crack.pts.front(), QPointF(310, 199));
    EXPECT_DOUBLE_EQ(crack.pts.back().y(), base.y + 0.5 - kind.height);
    // Facing the viewer the split runs down the middle of the pot, between the pieces' shifts.
    EXPECT_NEAR(crack.pts[2].x(), base.x, 6);

    // Half a turn on, the water runs down the back line instead, now in front.
    const LeakRoutes turned = leaks.routes(base, 310, front + M_PI);
    ASSERT_FALSE(turned.empty());
    EXPECT_EQ(turned.front().hiddenTo, 0);
    EXPECT_NE(turned.front().pts[2], crack.pts[2]);

    // Every route ends on the ground and the hidden length is finite.
    for (const double yaw : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) {
        for (const LeakRoute& route : leaks.routes(base, 290, yaw)) {
            EXPECT_GE(route.pts.size(), 4u);
            EXPECT_DOUBLE_EQ(route.pts.back().y(), base.y + 0.5 - kind.height);
            EXPECT_TRUE(std::isfinite(route.hiddenTo));
        }
    }
}

}  // namespace
}  // namespace verdany::test
