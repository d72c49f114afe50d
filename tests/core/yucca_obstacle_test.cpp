#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/split_mix64.h"
#include "core/yucca_obstacle.h"

namespace verdany {
namespace {

// What the layout would test by going through the whole list: the obstacles that concern the segment
// and whose bounding sphere meets the query's.
std::vector<int64_t> everyOneNear(const YuccaObstacles& list, const Vec3& p, double reach, int64_t cima,
                                  bool outer) {
    std::vector<int64_t> out;
    for (int64_t i = 0; i < list.size(); ++i) {
        const YuccaObstacle& o = list.all()[static_cast<size_t>(i)];
        if (YuccaObstacles::concerns(o, cima, outer) && (o.middle() - p).length() <= reach + o.reach())
            out.push_back(i);
    }
    return out;
}

// Every exact neighbour is listed, in increasing order and once.
void expectCovers(const YuccaObstacles& list, const Vec3& p, double reach, int64_t cima, bool outer) {
    std::vector<int64_t> found;
    list.near(p, reach, cima, outer, found);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end());
    for (int64_t i : everyOneNear(list, p, reach, cima, outer))
        EXPECT_TRUE(std::binary_search(found.begin(), found.end(), i)) << "missed obstacle " << i;
    for (int64_t i : found)
        EXPECT_TRUE(YuccaObstacles::concerns(list.all()[static_cast<size_t>(i)], cima, outer)) << i;
}

Vec3 randomPoint(SplitMix64& rng, const Vec3& centre, double spread) {
    return centre + Vec3{rng.nextDouble() - 0.5, rng.nextDouble() - 0.5, rng.nextDouble() - 0.5} * spread;
}

TEST(YuccaObstaclesTest, NearListsEveryCapsuleItsSegmentMustTest) {
    for (const Vec3 centre : {Vec3{200, 300, 0}, Vec3{-9e6, 9e6, 5e6}}) {
        SplitMix64 rng{11};
        YuccaObstacles list(20);
        for (int i = 0; i < 600; ++i) {
            const Vec3 a = randomPoint(rng, centre, 300);
            const Vec3 b = a + randomPoint(rng, {}, i % 10 == 0 ? 120 : 30);
            const auto cima = static_cast<int64_t>(rng.nextDouble() * 4);
            const double r = i % 7 == 0 ? 60 * rng.nextDouble() : 6 * rng.nextDouble();
            list.add(
                {a, b, r, cima, i % 3 == 0 ? -1 : static_cast<int64_t>(rng.nextDouble() * 6), i % 2 == 0});
            if (i % 25 != 0) continue;
            for (int q = 0; q < 8; ++q) {
                const auto cima = static_cast<int64_t>(rng.nextDouble() * 4);
                expectCovers(list, randomPoint(rng, centre, 300), 30 * rng.nextDouble(), cima, q % 2 == 0);
            }
        }
    }
}

TEST(YuccaObstaclesTest, OwnStemCapsulesCountOnlyBetweenOuterGrownSegments) {
    struct Row {
        const char* name;
        YuccaObstacle o;
        bool plain;  // concerns an inner or young segment of stem 0
        bool outer;  // concerns an outer segment of a grown leaf of stem 0
    };
    const Row rows[] = {
        {"own ring", {{}, {}, 1, 0, -1, false}, false, false},
        {"own young segment", {{}, {}, 1, 0, 3, false}, false, false},
        {"own grown inner segment", {{}, {}, 1, 0, 1, true}, false, false},
        {"own grown outer segment", {{}, {}, 1, 0, 2, true}, false, true},
        {"other stem's ring", {{}, {}, 1, 4, -1, false}, true, true},
        {"other stem's segment", {{}, {}, 1, 4, 0, false}, true, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(YuccaObstacles::concerns(row.o, 0, false), row.plain) << row.name;
        EXPECT_EQ(YuccaObstacles::concerns(row.o, 0, true), row.outer) << row.name;
    }
}

// Capsules without a finite place or of a size no plant has, and queries of that kind, fall back to
// the whole list instead of covering a grid cell by cell.
TEST(YuccaObstaclesTest, CapsulesAndQueriesOutOfAnySizeStayBounded) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    YuccaObstacles list(20);
    list.add({{0, 0, 0}, {1, 0, 0}, 1, 1, -1, false});
    list.add({{nan, 0, 0}, {1, 0, 0}, 1, 1, -1, false});
    list.add({{-1e7, 0, 0}, {1e7, 0, 0}, 1, 1, -1, false});
    list.add({{5e6, 5e6, 5e6}, {5e6, 5e6, 5e6}, 1e300, 1, -1, false});
    list.add({{9e6, 0, 0}, {9e6, 1, 0}, 2, 1, -1, false});

    std::vector<int64_t> found;
    list.near({0, 0, 0}, 10, 0, false, found);
    EXPECT_EQ(found, (std::vector<int64_t>{0, 1, 2, 3})) << "the aside ones always, the far one not";
    list.near({9e6, 0, 0}, 10, 0, false, found);
    EXPECT_EQ(found, (std::vector<int64_t>{1, 2, 3, 4}));
    list.near({9e6, 0, 0}, 10, 1, false, found);
    EXPECT_TRUE(found.empty()) << "all of the asking stem";
    for (const Vec3 p : {Vec3{nan, 0, 0}, Vec3{0, 0, 0}}) {
        list.near(p, p.isFinite() ? 1e12 : 1, 0, false, found);
        EXPECT_EQ(found, (std::vector<int64_t>{0, 1, 2, 3, 4}));
    }
}

}  // namespace
}  // namespace verdany
