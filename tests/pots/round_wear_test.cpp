#include <gtest/gtest.h>

#include <cmath>

#include "pot_fixtures.h"
#include "pots/round_wear.h"

namespace verdany::test {
namespace {

struct Round {
    double C;
    double Rs;
};

Round roundOf(const PotKind& kind) {
    return {M_PI * kind.width, kind.width / 2};
}

RoundWear wearOf(const char* id, double stage, int64_t seed) {
    const PotKind kind = potKind(id);
    return roundWear(kind, stage, seed, roundOf(kind).C, roundOf(kind).Rs);
}

// Twice the flat pot's main cracks, all showing once the pot is fully worn, and the stream taken as
// written: m - 1 shuffle draws, 15 for the first crack and 16 for each other, 3 per branch drawn and
// 32 for the base cracks.
TEST(RoundWearTest, CracksAllAroundAndDrawsAsWritten) {
    struct Case {
        const char* id;
        size_t cracks;
    };
    for (const Case& c :
         {Case{"plastica-piccolo", 6}, Case{"medio", 10}, Case{"grande", 16}, Case{"plastica-grande", 16}}) {
        for (const int64_t seed : {1, 2, 77}) {
            const RoundWear wear = wearOf(c.id, 1, seed);
            ASSERT_EQ(wear.lines.size(), c.cracks) << c.id << " seed " << seed;
            const auto m = static_cast<int64_t>(c.cracks);
            const int64_t fixed = (m - 1) + (16 * m - 1) + 32;
            const int64_t branches = wear.draws - fixed;
            EXPECT_GE(branches, 0) << c.id;
            EXPECT_EQ(branches % 3, 0) << c.id << " draws " << wear.draws;
            EXPECT_LE(branches / 3, m) << c.id;
        }
    }
}

TEST(RoundWearTest, StageZeroIsTheEmptyWear) {
    for (const double stage : {0.0, -0.5}) {
        const RoundWear wear = wearOf("medio", stage, 5);
        EXPECT_TRUE(wear.cracks.isEmpty());
        EXPECT_TRUE(wear.notches.isEmpty());
        EXPECT_TRUE(wear.lines.empty());
        EXPECT_TRUE(wear.base.empty());
        EXPECT_EQ(wear.baseStarts, (std::array<double, 3>{1, 1, 1}));
        EXPECT_EQ(wear.k, 1);
        EXPECT_EQ(wear.late, 1);
        EXPECT_EQ(wear.draws, 0);
    }
}

TEST(RoundWearTest, SameInputsGiveTheSameWear) {
    const RoundWear a = wearOf("grande", 0.7, 9);
    const RoundWear b = wearOf("grande", 0.7, 9);
    EXPECT_EQ(a.cracks, b.cracks);
    EXPECT_EQ(a.cores, b.cores);
    EXPECT_EQ(a.notches, b.notches);
    EXPECT_EQ(a.baseStarts, b.baseStarts);
    EXPECT_EQ(a.draws, b.draws);
    EXPECT_NE(wearOf("grande", 0.7, 10).cracks, a.cracks);
}

// The main cracks stay between the bottom and the rim but may run past the seam; they are spread all
// around the pot, not only across its front.
TEST(RoundWearTest, MainCracksStayOnTheWallAllAround) {
    for (const PotKind& kind : PotKind::all()) {
        const RoundWear wear = roundWear(kind, 1, 3, M_PI * kind.width, kind.width / 2);
        int behind = 0;
        for (const RoundCrack& crack : wear.lines) {
            for (const QPointF p : crack.pts) {
                EXPECT_GE(p.y(), -kind.height) << kind.id;
                EXPECT_LE(p.y(), 2) << kind.id;
            }
            behind += std::cos(crack.pts.front().x() / (kind.width / 2)) < 0;
        }
        EXPECT_GE(behind, 2) << kind.id;
    }
}

// The base cracks show one after another as the progress passes their starts; at stage 1 all three.
TEST(RoundWearTest, BaseCracksShowByTheirStarts) {
    const RoundWear sound = wearOf("medio", 0.2, 4);
    ASSERT_EQ(sound.base.size(), 3u);
    for (const auto& crack : sound.base) EXPECT_FALSE(crack);
    EXPECT_TRUE(sound.baseCracks.isEmpty());

    const RoundWear worn = wearOf("medio", 1, 4);
    ASSERT_EQ(worn.base.size(), 3u);
    for (const auto& crack : worn.base) {
        ASSERT_TRUE(crack);
        EXPECT_GE(crack->pts.size(), 2u);
        EXPECT_EQ(crack->grow, 1);
    }
    EXPECT_FALSE(worn.baseCracks.isEmpty());
    // The back crack starts half a turn round from the front.
    const double C = M_PI * 80;
    EXPECT_GT(std::fabs(worn.base[2]->pts.front().x()), C / 2 - 0.6 * 40 - 1e-9);
}

}  // namespace
}  // namespace verdany::test
