/*
 * Checks the crack geometry of a broken pot, the water routes laid along it, the outline of the
 * root ball and the finished drawings. Positions are relative to one shared base point at the top
 * middle of the pot, with y growing upwards, so the ground lies at the base's y less the pot's
 * height. Shapes come from a seeded random stream, and several tests depend on the same kind and
 * seed giving the same result again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pot_fixtures.h"
#include "pots/broken_pot.h"
#include "pots/root_ball.h"

namespace verdany::test {
namespace {

constexpr Point kBase{200, 100};

// Starts a new stream on each call, because building a shape advances it. The leak test compares
// these shapes with routes built elsewhere from the seed alone, so the seeding here has to agree
// with theirs.
BrokenShapeD shapeOf(const PotKind& kind, int64_t seed) {
    WearRNG rng(wearSeed(seed, 977, kind.width));
    return brokenShapeD(kind, kBase, seed, rng);
}

TEST(BrokenShapeTest, CracksThePotInThree) {
    for (const PotKind& kind : PotKind::all()) {
        for (const int64_t seed : {0, 1, 2, 17, -3}) {
            SCOPED_TRACE(::testing::Message() << kind.id << " seed " << seed);
            const BrokenShapeD shape = shapeOf(kind, seed);
            // Asserted rather than expected, since the checks below index into the line.
            ASSERT_EQ(shape.line.size(), 10u);
            // The crack overshoots the pot, by 6 at the top and 4 at the bottom, so it divides the
            // full height.
            EXPECT_EQ(shape.line.front(), QPointF(shape.x0, kBase.y + 6));
            EXPECT_EQ(shape.line.back(), QPointF(shape.x1, kBase.y - kind.height - 4));
            EXPECT_LE(std::fabs(shape.x0 - kBase.x), 0.12 * kind.width);
            EXPECT_GE(shape.a, 0.1);
            EXPECT_LT(shape.a, 0.14);
            EXPECT_GE(shape.m, 3);
            EXPECT_LE(shape.m, 5);
            // In C++ -3 % 2 is -1, so the remainder is compared with 0; a comparison with 1 would
            // put negative odd seeds on the wrong side.
            EXPECT_EQ(shape.side, seed % 2 == 0 ? 1 : -1) << "an even seed breaks open to the right";
            ASSERT_EQ(shape.cross.size(), 10u);
            // The second crack branches off at point m of the first, which is what makes three
            // pieces out of two.
            EXPECT_EQ(shape.cross.front(), shape.line[static_cast<size_t>(shape.m)]);
            EXPECT_EQ(shape.cross.back().x(), kBase.x + shape.side * kind.width);
        }
    }
}

TEST(BrokenShapeTest, JaggedLinesEndExactlyAtTheirEnds) {
    WearRNG rng(3);
    const Polyline line = jagged({0.1, 0.7}, {10.3, -7.9}, 9, 2, rng);
    ASSERT_EQ(line.size(), 10u);
    EXPECT_EQ(line.front(), QPointF(0.1, 0.7));
    EXPECT_EQ(line.back(), QPointF(10.3, -7.9));
    WearRNG counted(3);
    // Nine segments have eight inner points. Equal states afterwards show that the fixed ends take
    // no draw, which would shift every later value from the stream.
    for (int i = 0; i < 8; ++i) counted.next();
    EXPECT_EQ(rng.s, counted.s) << "one draw per inner point";
}

// A piece is laid centred on x with its lowest point on the ground, its points first kept inside the
// pot's silhouette.
TEST(BrokenShapeTest, LyingRestsAPieceOnTheGround) {
    const PotKind kind = PotKind::standard();
    const Polyline piece{{190, 60}, {300, 60}, {300, 120}, {190, 120}};
    for (const double angle : {0.0, 2.3, -2.1}) {
        const QTransform t = lying(piece, {.angle = angle, .x = 260, .ground = 44}, kind, kBase);
        double minX = INFINITY;
        double maxX = -INFINITY;
        double minY = INFINITY;
        for (const QPointF p : piece) {
            // The height is clamped first because the half width is then taken at that height: the
            // corner at y 120 comes down to 102 before its x is limited.
            const double y = std::clamp(p.y(), kBase.y - kind.height, kBase.y + 2);
            const double half = kind.half(y, kBase);
            const QPointF q = t.map(QPointF(std::clamp(p.x(), kBase.x - half, kBase.x + half), y));
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y());
        }
        EXPECT_NEAR((minX + maxX) / 2, 260, 1e-9) << angle;
        EXPECT_NEAR(minY, 44, 1e-9) << angle;
    }
}

// The routes of water follow the cracks of the same shape: down the main crack, over the broken side,
// and a drip whose first stretch runs hidden inside the pot.
TEST(LeakRoutesTest, ABrokenPotLeaksAlongItsCracks) {
    const PotKind kind = potKind("grande");
    for (const int64_t seed : {4, 9}) {
        const BrokenShapeD shape = shapeOf(kind, seed);
        const LeakRoutes routes = brokenLeakRoutes(kind, kBase, seed, 190);
        ASSERT_EQ(routes.size(), 3u);
        const double ground = kBase.y - kind.height + 0.5;
        const Polyline& crack = routes[0].pts;
        EXPECT_EQ(crack.front(), QPointF(190, kBase.y - 1));
        EXPECT_EQ(crack[1], QPointF(shape.line[1].x(), kBase.y - 1));
        EXPECT_EQ(crack.back(), QPointF(shape.x1 + 6 * shape.side, ground));
        // Leaves out the first two and last two points, which lead to the crack and away from it;
        // a route of 12 points is checked from 2 to 9. Adding 2 on the left keeps the unsigned
        // size from wrapping on a short route.
        for (size_t i = 2; i + 2 < crack.size(); ++i) {
            // The water runs 0.6 to the right of the crack's own points.
            const bool onLine = std::any_of(shape.line.begin(), shape.line.end(),
                                            [&](QPointF p) { return p + QPointF(0.6, 0) == crack[i]; });
            EXPECT_TRUE(onLine) << i;
        }
        EXPECT_EQ(routes[0].hiddenTo, 0);
        EXPECT_EQ(routes[1].pts[1], shape.cross[5] + QPointF(0, 1));
        EXPECT_EQ(routes[1].hiddenTo, 0);
        const Polyline& drip = routes[2].pts;
        ASSERT_EQ(drip.size(), 4u);
        // The hidden part is given as a length along the route, not as a point index.
        EXPECT_DOUBLE_EQ(routes[2].hiddenTo, length({drip[0], drip[1]}));
        // Multiplying by the side covers both directions with one comparison: for side -1, an x of
        // 210 gives -210 < -200.
        EXPECT_LT(drip[1].x() * shape.side, kBase.x * shape.side) << "on the side away from the break";
        EXPECT_EQ(drip.back().y(), ground);
    }
}

TEST(LeakRoutesTest, WaterRunsOffABareRootBallOnThePourSide) {
    const PotKind kind = potKind("piccolo");
    struct Row {
        const char* name;
        double from;
        double side;
    };
    // Water poured exactly at the middle, 200, counts as the right side.
    for (const Row& row :
         {Row{"left of the middle", 190, -1}, Row{"at the middle", 200, 1}, Row{"right", 215, 1}}) {
        const LeakRoutes routes = bareLeakRoutes(kind, kBase, row.from);
        ASSERT_EQ(routes.size(), 1u) << row.name;
        const Polyline& pts = routes[0].pts;
        ASSERT_EQ(pts.size(), 5u) << row.name;
        EXPECT_EQ(pts[0], QPointF(row.from, kBase.y - 1)) << row.name;
        // The route ends 4 inside a half width of 27.5 and 0.5 above the ground: poured at 190 it
        // ends at (176.5, 60.5), poured at 215 at (223.5, 60.5).
        EXPECT_EQ(pts[4], QPointF(kBase.x + row.side * (27.5 - 4), kBase.y - 40 + 0.5)) << row.name;
        EXPECT_EQ(routes[0].hiddenTo, 0) << row.name;
    }
}

TEST(RootBallTest, TheBallIsThePotShrunkWithRoundShoulders) {
    const PotKind kind = potKind("grande");
    const QPainterPath ball = rootBallPath(kind, kBase);
    // The ball spans x from 137 to 263 and y from 12.5 to 99, so its top stays 1 below the base
    // point.
    EXPECT_EQ(ball.boundingRect(), QRectF(200 - 63, 100 - 88 + 0.5, 126, 86.5));
    EXPECT_TRUE(ball.contains(QPointF(200, 60)));
    // This point is 0.1 inside the corner of the bounding rectangle, so a ball with square
    // shoulders would contain it.
    EXPECT_FALSE(ball.contains(QPointF(200 + 62.9, 98.9))) << "the shoulder is rounded off";
}

// The drawings of a broken pot and a root ball are the same on every call; the root ball stays inside
// its outline, and the upper shard lies on the ground on the side the pot opened.
TEST(BrokenPotTest, DrawsTheSamePiecesOnTheSideOfTheBreak) {
    const PotKind kind = PotKind::standard();
    for (const int64_t seed : {2, 3}) {
        PotCanvas a(kind, kBase);
        drawBrokenPot(a.ctx(), kind, kBase, {.seed = seed, .rootBall = false});
        PotCanvas b(kind, kBase);
        drawBrokenPot(b.ctx(), kind, kBase, {.seed = seed, .rootBall = false});
        EXPECT_EQ(a.image(), b.image()) << seed;
        const double side = seed % 2 == 0 ? 1 : -1;
        const double ground = kBase.y - kind.height;
        // Counts painted samples, 0.5 apart, in a strip 0.3 of the pot's width wide and 15 high
        // standing on the ground. For a pot 100 wide that is about 60 columns of 30 samples,
        // centred 70 from the middle in the checks below.
        auto coveredNear = [&](double x) {
            int count = 0;
            for (double px = x - 0.15 * kind.width; px < x + 0.15 * kind.width; px += 0.5)
                for (double py = ground; py < ground + 15; py += 0.5) count += a.at(px, py).alpha() > 0;
            return count;
        };
        EXPECT_GT(coveredNear(kBase.x + side * 0.7 * kind.width), 100) << seed;
        EXPECT_EQ(coveredNear(kBase.x - side * 0.7 * kind.width), 0) << seed;

        PotCanvas withBall(kind, kBase);
        // Seed and kind are unchanged, so a difference from the first image comes from the root
        // ball alone.
        drawBrokenPot(withBall.ctx(), kind, kBase, {.seed = seed, .rootBall = true});
        EXPECT_NE(withBall.image(), a.image()) << seed;
    }
}

TEST(RootBallTest, StaysInsideItsOutlineAndRepeats) {
    const PotKind kind = potKind("plastica-medio");
    PotCanvas a(kind, kBase);
    drawRootBall(a.ctx(), kind, kBase, 8);
    PotCanvas b(kind, kBase);
    drawRootBall(b.ctx(), kind, kBase, 8);
    const QImage image = a.image();
    EXPECT_EQ(image, b.image());
    const QRectF ball = rootBallPath(kind, kBase).boundingRect();
    EXPECT_EQ(a.at(ball.left() - 1, ball.center().y()).alpha(), 0);
    // QRectF calls its larger y the bottom; with y growing upwards this probes just above the
    // ball.
    EXPECT_EQ(a.at(ball.center().x(), ball.bottom() + 1).alpha(), 0);
    EXPECT_EQ(a.at(ball.center().x(), ball.center().y()).alpha(), 255);

    // The probe is 0.3 of the width left of the middle, level with the ball's lower edge.
    PotCanvas bare(kind, kBase);
    drawBareRootBall(bare.ctx(), kind, kBase, 8);
    // The spills lie on the ground beyond the ball's foot.
    EXPECT_GT(bare.at(kBase.x - 0.3 * kind.width, kBase.y - kind.height + 0.5).alpha(), 0);
}

}  // namespace
}  // namespace verdany::test
