// The fall path shared by leaves, petals and flowers, for fixed seeds.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "desktop/leaf_path.h"
#include "desktop/random_source.h"

namespace verdany {
namespace {

constexpr double pi = std::numbers::pi;

LeafPath pathFrom(Point from, double leafAngle = 0, uint64_t seed = 7, double minX = 0, double maxX = 400) {
    RandomSource random(seed);
    return LeafPath::make(
        {.from = from, .ground = 10, .minX = minX, .maxX = maxX, .leafAngle = leafAngle, .size = 20}, random);
}

TEST(LeafPathTest, AFallIsOneKeyframeAThirtiethOfASecondThenTheLanding) {
    const LeafPath path = pathFrom({100, 300});
    ASSERT_EQ(path.points.size(), path.angles.size());
    ASSERT_GT(path.points.size(), size_t{LeafPath::landingFrames});
    const size_t falling = path.points.size() - LeafPath::landingFrames;
    EXPECT_NEAR(path.duration, static_cast<double>(falling) / 30 + 0.7, 1e-9);
    // 280 points at 20 to 28 points a second, slowed at the ends of each swing: a few seconds to tens.
    EXPECT_GT(path.duration, 5);
    EXPECT_LT(path.duration, 40);
    // It stopped falling at the stop height, 0.35 of its size above where it lands.
    const double landing = 10 + 3;
    EXPECT_LE(path.points[falling - 1].y, landing + 7);
    EXPECT_GT(path.points[falling - 2].y, landing + 7);

    // The same seed falls the same way.
    const LeafPath again = pathFrom({100, 300});
    EXPECT_EQ(again.points.size(), path.points.size());
    EXPECT_EQ(again.points.back(), path.points.back());
    EXPECT_NE(pathFrom({100, 300}, 0, 8).points.back(), path.points.back());
}

TEST(LeafPathTest, TheLandingSettlesStraightDownOntoTheLandingHeight) {
    struct Row {
        const char* name;
        double size;
        double landing;
    };
    // A picture under 40/3 points lands 2 points above the ground line, a larger one 0.15 of its size.
    const Row rows[] = {{"small petal", 6, 12}, {"leaf", 20, 13}, {"large leaf", 40, 16}};
    for (const Row& row : rows) {
        RandomSource random(3);
        const LeafPath path = LeafPath::make(
            {.from = {50, 400}, .ground = 10, .minX = 0, .maxX = 400, .leafAngle = 0.2, .size = row.size},
            random);
        const size_t first = path.points.size() - LeafPath::landingFrames;
        const Point from = path.points[first - 1];
        for (size_t i = first; i < path.points.size(); ++i) {
            EXPECT_EQ(path.points[i].x, from.x) << row.name;
            EXPECT_LE(path.points[i].y, path.points[i - 1].y + 1e-12) << row.name;
        }
        EXPECT_NEAR(path.points.back().y, row.landing, 1e-9) << row.name;
        // Half way through the 0.7 s the smooth step has covered half the way.
        const double halfway =
            path.points[first + 9].y + (path.points[first + 10].y - path.points[first + 9].y) / 2;
        EXPECT_NEAR(halfway, from.y + (row.landing - from.y) * 0.5, 0.05) << row.name;
    }
}

TEST(LeafPathTest, AStartAtOrBelowTheStopHeightOnlySettles) {
    const LeafPath path = pathFrom({100, 20});
    EXPECT_EQ(path.points.size(), size_t{LeafPath::landingFrames});
    EXPECT_NEAR(path.duration, 0.7, 1e-12);
    EXPECT_EQ(path.points.front().x, 100);
    EXPECT_NEAR(path.points.back().y, 13, 1e-12);
    EXPECT_NEAR(path.angles.back(), 0, 1e-12) << "no swing: it ends at its own angle turned flat";
}

TEST(LeafPathTest, AFallEndsAfterNinetySecondsAtMost) {
    const LeafPath path = pathFrom({100, 1e6});
    EXPECT_EQ(path.points.size(), size_t{LeafPath::maxFallFrames + LeafPath::landingFrames});
    EXPECT_NEAR(path.duration, 90.7, 1e-9);
}

TEST(LeafPathTest, TheSwingStaysWithinItsTiltAndTheRestingAngleIsFoldedByHalfTurns) {
    for (double angle : {0.3, 2.0, -2.5, 10.0, -0.01}) {
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            const LeafPath path = pathFrom({200, 500}, angle, seed);
            const size_t falling = path.points.size() - LeafPath::landingFrames;
            for (size_t i = 0; i < falling; ++i) ASSERT_LE(std::abs(path.angles[i]), 1.1 + 1e-12);
            const double swing = path.angles[falling - 1];
            const double rest = path.angles.back();
            const double turns = (rest + angle) / pi;
            EXPECT_NEAR(turns, std::round(turns), 1e-9) << angle << " seed " << seed;
            EXPECT_LE(std::abs(rest - swing), pi / 2 + 1e-9) << angle << " seed " << seed;
            if (angle == 0.3) {
                EXPECT_NEAR(rest, -0.3, 1e-9) << "seed " << seed;
            }
        }
    }
}

TEST(LeafPathTest, TheDriftBouncesOffTheSidesAndTheCentreStaysBetweenThem) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        const LeafPath path = pathFrom({30, 900}, 0, seed, 20, 90);
        for (const Point& p : path.points) {
            ASSERT_GE(p.x, 20) << "seed " << seed;
            ASSERT_LE(p.x, 90) << "seed " << seed;
        }
    }
    // A window narrower than the picture keeps it at its one place instead of failing.
    const LeafPath tight = pathFrom({30, 300}, 0, 5, 40, 20);
    for (const Point& p : tight.points) EXPECT_EQ(p.x, 20);
}

}  // namespace
}  // namespace verdany
