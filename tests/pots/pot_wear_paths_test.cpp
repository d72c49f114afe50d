#include <gtest/gtest.h>

#include <cmath>

#include <QCryptographicHash>

#include "pot_fixtures.h"
#include "pots/pot_wear_paths.h"

namespace verdany::test {
namespace {

// The points where the visible cracks start: the middles of their chips' horizontal bases.
std::vector<QPointF> crackStarts(const PotWear& wear) {
    std::vector<QPointF> starts;
    for (int i = 0; i + 2 < wear.notches.elementCount(); i += 4) {
        const QPointF left = wear.notches.elementAt(i);
        const QPointF right = wear.notches.elementAt(i + 2);
        starts.push_back((left + right) / 2);
    }
    return starts;
}

TEST(PotWearPathsTest, ASoundPotHasNoWear) {
    const PotWear wear = potWearPaths(PotKind::standard(), {0, 0}, 0, 12);
    EXPECT_TRUE(wear.cracks.isEmpty());
    EXPECT_TRUE(wear.roots.isEmpty());
    EXPECT_TRUE(wear.rootStarts.empty());
    EXPECT_EQ(wear.shadowOffset, QPointF());
    EXPECT_EQ(wear.lipOffset, QPointF());
    EXPECT_EQ(wear.draws, 0);
    EXPECT_EQ(potWearPaths(PotKind::standard(), {0, 0}, -1, 12).draws, 0);
}

// At full wear every crack and root shows: n cracks for a width (3, 5, 8), R + 1 roots over the rim and
// R out of cracks, two base cracks with a root each, and the stream takes its draws in a fixed number.
TEST(PotWearPathsTest, EachWidthHasItsCracksRootsAndDraws) {
    struct Row {
        const char* id;
        int cracks;
        int R;
    };
    const Row rows[] = {
        {"plastica-piccolo", 3, 1}, {"piccolo", 3, 1}, {"plastica-medio", 5, 2}, {"medio", 5, 2},
        {"plastica-grande", 8, 3},  {"grande", 8, 3},
    };
    for (const Row& row : rows) {
        for (const int64_t seed : {1, 2, 77}) {
            SCOPED_TRACE(::testing::Message() << row.id << " seed " << seed);
            const PotWear wear = potWearPaths(potKind(row.id), {100, 50}, 1, seed);
            EXPECT_EQ(subpaths(wear.notches), row.cracks + 2) << "a chip where every crack starts";
            const int branches = subpaths(wear.cracks) - subpaths(wear.notches);
            EXPECT_GE(branches, 0);
            EXPECT_EQ(subpaths(wear.crackCores), subpaths(wear.cracks));
            EXPECT_EQ(subpaths(wear.crackLips), subpaths(wear.cracks));
            EXPECT_EQ(subpaths(wear.roots), 2 * row.R + 1 + 2) << "2R + 1 roots and two on the ground";
            EXPECT_EQ(subpaths(wear.rootLights), subpaths(wear.roots));
            EXPECT_EQ(subpaths(wear.rootCuts), row.R + 1) << "one cut per root over the rim";
            EXPECT_EQ(wear.rootStarts.size(), static_cast<size_t>(row.R + 2));
            EXPECT_EQ(subpaths(wear.baseRoots), 2);
            EXPECT_EQ(wear.baseRootStarts.size(), 2u);
            const int n = row.cracks;
            EXPECT_EQ(wear.draws, (n - 1) + 15 + 16 * (n - 1) + 3 * branches + 9 * (2 * row.R + 1) + 5 + 16);
        }
    }
}

// The first crack's start comes from the shuffle and its first two draws; worked out by hand from the
// generator for three pots.
TEST(PotWearPathsTest, TheFirstCrackStartsWhereItsDrawsPutIt) {
    struct Row {
        const char* id;
        int64_t seed;
        Point base;
        QPointF start;
    };
    const Row rows[] = {
        {"plastica-piccolo", 7, {100, 50}, {116.36203630265976, 52}},
        {"medio", 12, {0, 0}, {27.91446145159916, 2}},
        {"grande", 3, {10, 200}, {-8.905231563819239, 202}},
    };
    for (const Row& row : rows) {
        const PotWear wear = potWearPaths(potKind(row.id), row.base, 0.15, row.seed);
        const std::vector<QPointF> starts = crackStarts(wear);
        ASSERT_EQ(starts.size(), 1u) << row.id;
        EXPECT_NEAR(starts[0].x(), row.start.x(), 1e-9) << row.id;
        EXPECT_NEAR(starts[0].y(), row.start.y(), 1e-9) << row.id;
    }
}

// Just cracked: crack 0 alone, 30 % of its length, 0.7 sc wide, with its chip; no root yet.
TEST(PotWearPathsTest, AJustCrackedPotShowsOneHairline) {
    for (const double stage : {0.001, 0.1, 0.15}) {
        const PotWear wear = potWearPaths(PotKind::standard(), {0, 0}, stage, 5);
        EXPECT_EQ(subpaths(wear.cracks), 1) << stage;
        EXPECT_EQ(subpaths(wear.notches), 1) << stage;
        EXPECT_TRUE(wear.roots.isEmpty()) << stage;
        EXPECT_TRUE(wear.rootCuts.isEmpty()) << stage;
        // The crack's full width at its start is 0.7 sc (sc = 1 for width 80) across its chip's base.
        const double chip = wear.notches.elementAt(2).x - wear.notches.elementAt(0).x;
        EXPECT_NEAR(chip, 2 * (0.45 * 0.7 + 0.3), 1e-9) << stage;
        EXPECT_DOUBLE_EQ(wear.lipOffset.x(), 0.45);
        EXPECT_DOUBLE_EQ(wear.shadowOffset.y(), -0.9);
    }
}

TEST(PotWearPathsTest, IsTheSameOnEveryCall) {
    for (const PotKind& kind : PotKind::all()) {
        const PotWear a = potWearPaths(kind, {40, 30}, 0.8, 9);
        const PotWear b = potWearPaths(kind, {40, 30}, 0.8, 9);
        EXPECT_EQ(a.cracks, b.cracks) << kind.id;
        EXPECT_EQ(a.roots, b.roots) << kind.id;
        EXPECT_EQ(a.rootStarts, b.rootStarts) << kind.id;
        EXPECT_NE(a.roots, potWearPaths(kind, {40, 30}, 0.8, 10).roots) << kind.id << ": another seed";
    }
}

// While no crack has drawn its branch, a higher stage keeps every crack of a lower one where it was and
// adds more; the first branch shifts the stream of everything after it.
TEST(PotWearPathsTest, AHigherStageKeepsTheCracksOfALowerOneUntilABranchShows) {
    for (const PotKind& kind : PotKind::all()) {
        for (const int64_t seed : {1, 4, 31}) {
            std::vector<QPointF> before;
            for (double stage = 0.15; stage < 0.48; stage += 0.01) {
                const PotWear wear = potWearPaths(kind, {0, 0}, stage, seed);
                if (subpaths(wear.cracks) != subpaths(wear.notches)) break;  // a branch shows
                const std::vector<QPointF> starts = crackStarts(wear);
                ASSERT_GE(starts.size(), before.size()) << kind.id << " " << stage;
                for (size_t i = 0; i < before.size(); ++i)
                    EXPECT_EQ(starts[i], before[i]) << kind.id << stage;
                before = starts;
            }
            EXPECT_FALSE(before.empty());
        }
    }
}

// The first root over the rim goes to the right for an even seed and to the left for an odd one; the
// next goes the other way.
TEST(PotWearPathsTest, RootsOverTheRimAlternateFromTheSeedsSide) {
    const PotKind small = potKind("piccolo");
    for (const int64_t seed : {2, 3, 10, 11}) {
        const PotWear wear = potWearPaths(small, {0, 0}, 1, seed);
        ASSERT_EQ(subpaths(wear.rootCuts), 2);
        const double first = wear.rootCuts.elementAt(0).x;
        const double second = wear.rootCuts.elementAt(5).x;
        const double side = seed % 2 == 0 ? 1 : -1;
        EXPECT_GT(first * side, 0) << seed;
        EXPECT_LT(second * side, 0) << seed;
    }
}

TEST(PotWearPathsTest, BaseOnlyKeepsTheRootsOnTheGround) {
    const PotWear wear = potWearPaths(potKind("grande"), {0, 0}, 1, 6);
    const PotWear ground = wear.baseOnly();
    EXPECT_EQ(ground.roots, wear.baseRoots);
    EXPECT_EQ(ground.rootLights, wear.baseRootLights);
    EXPECT_EQ(ground.rootStarts, wear.baseRootStarts);
    EXPECT_EQ(ground.shadowOffset, wear.shadowOffset);
    EXPECT_TRUE(ground.cracks.isEmpty());
    EXPECT_TRUE(ground.notches.isEmpty());
    EXPECT_TRUE(ground.rootCuts.isEmpty());
    EXPECT_TRUE(ground.baseRoots.isEmpty());
    EXPECT_EQ(ground.lipOffset, QPointF());
    // They creep along the ground beside the pot: below its foot line plus a few points, beyond its sides.
    const QRectF box = ground.roots.boundingRect();
    EXPECT_LT(box.top(), -88 + 5);
    EXPECT_GT(box.width(), 130);
}

// The wear of every kind at six stages and four seeds, every point to a millionth of a point. Stored
// plants and their time-lapses show the pots this stream draws; a change here changes all of them.
TEST(PotWearPathsTest, TheWearStreamIsPinned) {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const PotKind& kind : PotKind::all()) {
        for (const double stage : {0.15, 0.3, 0.5, 0.7, 0.9, 1.0}) {
            for (const int64_t seed : {1, 2, 3, 40}) {
                const PotWear w = potWearPaths(kind, {10, 20}, stage, seed);
                for (const QPainterPath* path : {&w.cracks, &w.crackCores, &w.notches, &w.roots,
                                                 &w.rootLights, &w.rootCuts, &w.baseRoots}) {
                    for (int i = 0; i < path->elementCount(); ++i) {
                        const QPointF p = path->elementAt(i);
                        digest.addData(QByteArray::number(p.x(), 'f', 6) + ' ' +
                                       QByteArray::number(p.y(), 'f', 6));
                    }
                }
                for (const RootStart& start : w.rootStarts)
                    digest.addData(QByteArray::number(start.r, 'f', 6));
            }
        }
    }
    EXPECT_EQ(digest.result().toHex().toStdString(),
              "e7a7fa82bf39ddbb20b09c24f1f08f0cf99128e7bab7d1c2e013a7ed66ae0a2c")
        << "the wear of stored plants' pots changed";
}

}  // namespace
}  // namespace verdany::test
