#include <gtest/gtest.h>

#include <cmath>

#include "pot_fixtures.h"
#include "pots/round_roots.h"
#include "pots/round_wear.h"
#include "pots/wear_rng.h"

namespace verdany::test {
namespace {

RoundWear wearOf(const PotKind& kind, double stage, int64_t seed) {
    return roundWear(kind, stage, seed, M_PI * kind.width, kind.width / 2);
}

// At full wear every wall root shows (arching and out of cracks, by the pot's width) and so do the
// three ground roots; with only the base, the ground roots alone.
TEST(RoundRootsTest, CountsByWidth) {
    struct Case {
        const char* id;
        size_t wall;
    };
    for (const Case& c : {Case{"piccolo", 5}, Case{"plastica-medio", 8}, Case{"grande", 12}}) {
        const PotKind kind = potKind(c.id);
        const RoundWear wear = wearOf(kind, 1, 6);
        EXPECT_EQ(roundRoots(kind, wear, 6, kind.width / 2, false).size(), c.wall + 3) << c.id;
        EXPECT_EQ(roundRoots(kind, wear, 6, kind.width / 2, true).size(), 3u) << c.id;
    }
}

// The stream is seeded with seed x 4421 + the width: its first value turns all arching roots, and the
// first root's nine values come next, the last of them turning it a little more, the eighth setting
// how far from the axis it starts.
TEST(RoundRootsTest, DrawsFromItsOwnSeededStream) {
    for (const int64_t seed : {6, 7}) {
        const PotKind kind = potKind("medio");
        const std::vector<Root3D> roots = roundRoots(kind, wearOf(kind, 1, seed), seed, 40, false);
        ASSERT_FALSE(roots.empty());
        WearRNG rng(wearSeed(seed, 4421, kind.width));
        const double ae = (seed % 2 == 0 ? 1.2 : -1.2) + rng.r(-0.3, 0.3);
        double r0 = 0;
        double jit = 0;
        for (int k = 0; k < 9; ++k) {
            const double u = rng.next();
            if (k == 7) r0 = kind.width * (0.15 + 0.25 * u);
            if (k == 8) jit = -0.25 + 0.5 * u;
        }
        // A root that appeared at full wear keeps its whole path, which starts at r0 on its angle.
        const Vec3 p = roots.front().pts.front();
        EXPECT_NEAR(std::atan2(p.x, p.z), std::remainder(ae + jit, 2 * M_PI), 1e-9) << seed;
        EXPECT_NEAR(std::hypot(p.x, p.z), r0, 1e-9) << seed;
    }
}

TEST(RoundRootsTest, SameInputsGiveTheSameRoots) {
    const PotKind kind = potKind("plastica-grande");
    const RoundWear wear = wearOf(kind, 0.8, 3);
    const std::vector<Root3D> a = roundRoots(kind, wear, 3, 65, false);
    const std::vector<Root3D> b = roundRoots(kind, wear, 3, 65, false);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].pts.size(), b[i].pts.size());
        for (size_t k = 0; k < a[i].pts.size(); ++k) EXPECT_EQ(a[i].pts[k].x, b[i].pts[k].x);
        EXPECT_EQ(a[i].hw, b[i].hw);
    }
}

TEST(RoundRootsTest, NoRootsBeforeTheirTime) {
    const PotKind kind = potKind("medio");
    EXPECT_TRUE(roundRoots(kind, RoundWear(), 3, 40, false).empty());
    // Cracks have opened, but no root's threshold is reached yet.
    const RoundWear early = wearOf(kind, 0.4, 3);
    ASSERT_FALSE(early.lines.empty());
    EXPECT_TRUE(roundRoots(kind, early, 3, 40, false).empty());
    // A base crack that has not started gives no ground root.
    RoundWear noBase = wearOf(kind, 1, 3);
    noBase.base[1].reset();
    EXPECT_EQ(roundRoots(kind, noBase, 3, 40, true).size(), 2u);
    // A crack that leaves a single point after cutting gives no crack root.
    RoundWear dots = wearOf(kind, 1, 3);
    for (RoundCrack& line : dots.lines) line.pts.resize(1);
    for (auto& crack : dots.base) crack->pts.resize(1);
    EXPECT_EQ(roundRoots(kind, dots, 3, 40, false).size(), 4u);  // the arching roots only
}

// A root just appeared shows a quarter of its path, fully grown all of it; it tapers from its start
// and its highlight covers the first 85 % of it.
TEST(RoundRootsTest, GrowthCutsThePathAndTapers) {
    const PotKind kind = potKind("medio");
    const std::vector<Root3D> full = roundRoots(kind, wearOf(kind, 1, 3), 3, 40, false);
    for (const Root3D& root : full) {
        ASSERT_EQ(root.hw.size(), root.pts.size());
        EXPECT_GT(root.hw.front(), root.hw.back());
        EXPECT_GT(root.lit, 0);
        EXPECT_LT(root.lit, static_cast<int>(root.pts.size()));
    }
    const std::vector<Vec3> path{{0, 0, 0}, {0, -4, 0}, {3, -8, 0}};
    EXPECT_EQ(cut3(path, 100).size(), 3u);
    const std::vector<Vec3> quarter = cut3(path, 2);
    ASSERT_EQ(quarter.size(), 2u);
    EXPECT_DOUBLE_EQ(quarter.back().y, -2);
    const std::vector<Vec3> onJoint = cut3(path, 4);
    EXPECT_EQ(onJoint.size(), 2u);
    EXPECT_DOUBLE_EQ(onJoint.back().y, -4);
    EXPECT_TRUE(cut3({}, 3).empty());
}

}  // namespace
}  // namespace verdany::test
