/*
 * Checks how a rosette plant's leaves are created, grown, laid out and cut. Its models come from
 * the fixtures plantedYucca and grownYucca; addYuccaLeaf appends a leaf as a chain of segment
 * nodes on a ring, and rosetteShape then gives those nodes their positions, headings and widths.
 * The tests read the results straight from m.nodes, where a node's id doubles as its index, and
 * follow a leaf from its base segment with leafChain. Because positions are written by the layout,
 * a test that changes leaves by hand has to call rosetteShape before it measures them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "core/growth_model.h"
#include "core/rosette_fixture.h"
#include "core/test_models.h"

namespace verdany {
namespace {

using test::leafChain;
using test::yuccaParams;

// Measures between the 3D end points, so a segment leaning into the depth keeps its true length,
// which its 2D positions alone would shorten.
double length3(const Node& n) {
    return (n.p3() - n.s3()).length();
}

TEST(RosetteCurvesTest, LengthOpeningAndSize) {
    const Rosette r;
    struct Row {
        const char* name;
        double got;
        double want;
    };
    // With openStart at 0 the opening has no closed phase, so growth 0.3 must come back as 0.3.
    // The default curve stays at 0 up to 0.5 and then rises linearly: growth 0.75 is halfway
    // through the rest, hence 0.5.
    Rosette closed;
    closed.openStart = 0;
    // Length growth is steep at first: 1 - 0.5^5 = 0.96875, so a leaf is nearly full length at
    // half growth. Size climbs from 0.343 toward 1 and reaches about 0.758 after 60 cycles at
    // force 1; doubling the force gets there in 30. Ages below 0 count as birth.
    const Row rows[] = {
        {"length at 0", r.lengthGrowth(0), 0},
        {"length at 1", r.lengthGrowth(1), 1},
        {"length at 0.5", r.lengthGrowth(0.5), 1 - std::pow(0.5, 5)},
        {"open until openStart", r.openGrowth(0.5), 0},
        {"open at 0.75", r.openGrowth(0.75), 0.5},
        {"open at 1", r.openGrowth(1), 1},
        {"openStart 0 opens linearly", closed.openGrowth(0.3), 0.3},
        {"size at birth", r.sizeFactor(0, 1), r.sizeStart},
        {"size before birth", r.sizeFactor(-5, 1), r.sizeStart},
        {"size after one time constant", r.sizeFactor(60, 1), 0.343 + 0.657 * (1 - std::exp(-1.0))},
        {"force speeds the size", r.sizeFactor(30, 2), r.sizeFactor(60, 1)},
    };
    for (const Row& row : rows) EXPECT_NEAR(row.got, row.want, 1e-12) << row.name;
}

TEST(RosetteLeafTest, FreshYuccaIsOneRingWithItsApexAndALeafOfSixSegments) {
    const GrowthModel m = test::plantedYucca();
    // One ring plus six leaf segments. The ASSERT stops the test before the indexing below could
    // run past the end.
    ASSERT_EQ(m.nodes.size(), 7u);
    EXPECT_EQ(m.nextID, 7);

    const Node& ring = m.nodes[0];
    EXPECT_FALSE(ring.parent);
    EXPECT_FALSE(ring.yuccaLeaf);
    ASSERT_TRUE(ring.yuccaRing);
    // The leaf length at birth is 140 * 0.343 = 48.02, and the ring is an eighth of that wide,
    // 6.0025.
    EXPECT_DOUBLE_EQ(ring.yuccaRing->width, 140 * 0.343 / 8);
    ASSERT_TRUE(ring.tip);
    EXPECT_EQ(ring.tip->serial, 1) << "the apex counts the leaf it made";
    EXPECT_EQ(ring.laterals, (std::vector<int64_t>{1}));
    EXPECT_EQ(ring.start, m.base);

    const std::vector<int64_t> chain = leafChain(m, 1);
    ASSERT_EQ(chain.size(), 6u);
    const YuccaLeaf& first = *m.nodes[1].yuccaLeaf;
    EXPECT_DOUBLE_EQ(first.length, 140 * 0.343);
    // One step of the golden angle, plus an offset hashed from fixed inputs, so the same plant
    // gets the same azimuth on each run.
    EXPECT_NEAR(first.azimuth, 2.39996 + stableHash01(0, 7) * 2 * std::numbers::pi, 1e-12);
    EXPECT_FALSE(first.lag);
    // The segments share the leaf's azimuth, length, birth and life, and differ in their place k.
    // Each hangs on the one before it, and the first on ring 0. None carries laterals or an apex
    // of its own.
    for (size_t k = 0; k < chain.size(); ++k) {
        const Node& n = m.nodes[static_cast<size_t>(chain[k])];
        EXPECT_EQ(n.id, static_cast<int64_t>(k) + 1);
        EXPECT_EQ(n.yuccaLeaf->k, static_cast<int64_t>(k));
        EXPECT_EQ(n.parent, k == 0 ? 0 : chain[k - 1]);
        EXPECT_EQ(n.order, 1);
        EXPECT_EQ(n.leafUntil, m.yuccaLife(1));
        EXPECT_EQ(n.yuccaLeaf->azimuth, first.azimuth);
        EXPECT_EQ(n.yuccaLeaf->length, first.length);
        EXPECT_EQ(n.yuccaLeaf->born, 0);
        EXPECT_TRUE(n.laterals.empty());
        EXPECT_FALSE(n.tip);
    }
    // An unset lag leaves its key out of the JSON altogether; it is not written as null or 0.
    EXPECT_FALSE(m.encode()["nodes"][1]["yuccaLeaf"].contains("lag"));
    EXPECT_EQ(m.inconsistency(), std::nullopt);
}

TEST(RosetteLeafTest, LifeSpansEightyFiveToHundredFifteenPercent) {
    const GrowthModel m = test::plantedYucca();
    for (int64_t id = 0; id < 200; ++id) {
        const int64_t life = m.yuccaLife(id);
        // The casts truncate 19.55 and 26.45, so the accepted lives are the whole numbers 19 to
        // 26, both ends included.
        EXPECT_GE(life, static_cast<int64_t>(0.85 * 23)) << id;
        EXPECT_LE(life, static_cast<int64_t>(1.15 * 23)) << id;
    }
}

TEST(RosetteLeafTest, ALaterLeafIsTheRingsLastLateralAndKeepsItsLag) {
    GrowthModel m = test::plantedYucca();
    // The new leaf takes ids 7 to 12, and the ring lists its base segment, 7, as a lateral.
    m.addYuccaLeaf(0, m.cycle, 0.5, yuccaParams());
    ASSERT_EQ(m.nodes.size(), 13u);
    EXPECT_EQ(m.nodes[0].laterals.back(), 7);
    EXPECT_EQ(m.nodes[0].tip->serial, 2);
    EXPECT_EQ(m.nodes[7].yuccaLeaf->lag, 0.5);
    EXPECT_EQ(m.encode()["nodes"][7]["yuccaLeaf"]["lag"], 0.5);
    EXPECT_NE(m.nodes[7].yuccaLeaf->azimuth, m.nodes[1].yuccaLeaf->azimuth);
    // Until rosetteShape runs, the new segments all lie on the ring's position and have no extent
    // of their own.
    for (int64_t i = 7; i < 13; ++i) EXPECT_EQ(m.nodes[static_cast<size_t>(i)].pos, m.nodes[0].pos) << i;

    // With zero segments no node is added, yet the ring's serial still goes from 2 to 3.
    Rosette none = yuccaParams();
    none.segments = 0;
    m.addYuccaLeaf(0, m.cycle, 0, none);
    EXPECT_EQ(m.nodes.size(), 13u);
    EXPECT_EQ(m.nodes[0].tip->serial, 3) << "the serial advances even without segments";
}

TEST(RosetteLayoutTest, EveryLeafHasSomeLengthFromItsFirstLayout) {
    GrowthModel m = test::plantedYucca();
    m.addYuccaLeaf(0, m.cycle, 0.5, yuccaParams());
    m.rosetteShape(yuccaParams());
    const Rosette& r = yuccaParams();
    const double length = 140 * 0.343;
    struct Row {
        int64_t base;
        double g;  // growth fraction: age 0 gives 0.1, age -0.5 the lower bound 0.08
    };
    for (const Row& row : {Row{1, 0.1}, Row{7, 0.08}}) {
        // For growth 0.1 the length factor is 1 - 0.9^5 = 0.40951, so a segment measures 48.02 *
        // 0.40951 / 6, about 3.277. The lower bound 0.08 gives about 2.729, which keeps a leaf
        // that is not yet born from collapsing to zero length and losing its direction.
        const double segment = length * r.lengthGrowth(row.g) / 6;
        Point from = m.nodes[0].pos;
        for (int64_t i : leafChain(m, row.base)) {
            const Node& n = m.nodes[static_cast<size_t>(i)];
            EXPECT_NEAR(length3(n), segment, 1e-9) << "leaf " << row.base << " node " << i;
            EXPECT_NEAR(*n.yuccaLeaf->width, length / 8 * (0.8 + row.g * 0.2), 1e-12);
            EXPECT_NEAR(n.heading->length(), 1, 1e-12);
            // The base segment is left out of this check, so the ring position first stored in
            // `from` is never compared; it is replaced by the end of segment 0 before segment 1 is
            // reached.
            if (n.yuccaLeaf->k > 0) {
                EXPECT_EQ(n.start, from) << "segments follow one another";
            }
            from = n.pos;
        }
    }
}

TEST(RosetteLayoutTest, NoSegmentEndsBelowTheFloorAndLayoutIsAPureFunction) {
    GrowthModel m = test::grownYucca(40);
    // Every leaf dead for long: they all hang at -1.35 rad toward the pot.
    for (Node& n : m.nodes)
        if (n.yuccaLeaf) n.yuccaLeaf->died = m.cycle - 20;
    m.rosetteShape(yuccaParams());
    double lowest = INFINITY;
    for (const Node& n : m.nodes) {
        if (n.removed || !n.yuccaLeaf) continue;
        EXPECT_GE(n.pos.y, m.base.y + 2);
        lowest = std::min(lowest, n.pos.y);
    }
    // Exact equality is meant: a segment stopped by the floor ends on it precisely. Without this
    // check the loop above would also pass if no leaf ever came near the floor.
    EXPECT_EQ(lowest, m.base.y + 2) << "some leaf reaches the floor";

    // A second layout over the first one's output must change nothing, so the result may not build
    // on the positions left by an earlier run.
    const NodeList once = m.nodes;
    m.rosetteShape(yuccaParams());
    EXPECT_EQ(m.nodes, once);
}

TEST(RosetteLayoutTest, ACutSegmentStaysWithinItsCutLength) {
    GrowthModel m = test::grownYucca(40);
    // A grown leaf whose segments are all in place.
    int64_t base = -1;
    // A later match overwrites an earlier one, so the last suitable leaf is used. The ASSERT below
    // keeps the initial -1 from being cast to a huge index.
    for (int64_t b : test::leafBases(m)) {
        const YuccaLeaf& l = *m.nodes[static_cast<size_t>(b)].yuccaLeaf;
        if (!l.died && m.cycle - l.born > 12 && leafChain(m, b).size() == 6) base = b;
    }
    ASSERT_GE(base, 0);
    const std::vector<int64_t> chain = leafChain(m, base);
    const int64_t until = m.nodes[static_cast<size_t>(base)].leafUntil;
    const double full = m.nodes[static_cast<size_t>(base)].yuccaLeaf->length / 6;

    // The 4 matches the cut segment and the three beyond it, places 2 to 5 of the chain. The cut
    // segment itself stays in the chain, which is why leafChain later finds three.
    EXPECT_EQ(m.cut(chain[2], 0.4), 4);
    // Copied out of the node, so it still holds the length set by the cut after growRosette has
    // changed the model.
    const std::optional<double> cutLength = m.nodes[static_cast<size_t>(chain[2])].yuccaLeaf->cutLength;
    ASSERT_TRUE(cutLength);
    EXPECT_NEAR(*cutLength, 0.4 * full, 1e-9);
    EXPECT_EQ(m.nodes[static_cast<size_t>(chain[2])].leafUntil, until) << "a cut leaf keeps its life";

    test::growRosette(m, 1);
    EXPECT_EQ(leafChain(m, base).size(), 3u);
    EXPECT_NEAR(length3(m.nodes[static_cast<size_t>(chain[0])]), full, 1e-9);
    EXPECT_NEAR(length3(m.nodes[static_cast<size_t>(chain[1])]), full, 1e-9);
    EXPECT_LE(length3(m.nodes[static_cast<size_t>(chain[2])]), *cutLength + 1e-9);
    EXPECT_EQ(m.nodes[static_cast<size_t>(chain[2])].leafUntil, until);
}

// A young leaf rises in the spear along the trunk. A ring standing in its way deflects it only when
// the ring belongs to another stem; its own trunk never does.
TEST(RosetteLayoutTest, LeavesAvoidTheTrunksOfOtherStemsOnly) {
    const GrowthModel fresh = test::plantedYucca();
    // Places a ring 6 pt tall right under the leaf's last segment, ending 2 pt below it. Its
    // position is the same in both cases and the `lateral` flag alone differs, so a different
    // outcome can only come from which stem the ring belongs to.
    auto withRing = [&](bool lateral) {
        GrowthModel m = GrowthModel::copying(fresh);
        const Point at = m.nodes[6].pos;
        const int64_t ring =
            test::addNode(m, 0, Point{at.x, at.y - 8}, Point{at.x, at.y - 2}, lateral, 0, 0.0, 0.0);
        Node& n = m.nodes[static_cast<size_t>(ring)];
        n.width = 4;
        n.heading = Vec3::up;
        n.dir = std::numbers::pi / 2;
        m.rosetteShape(yuccaParams());
        return m;
    };
    // Horizontal distance of the leaf's end from the vertical line x = 200, z = 0. A node without
    // a depth counts as z = 0.
    auto distance = [](const GrowthModel& m) {
        const Node& tip = m.nodes[6];
        return std::hypot(tip.pos.x - 200, tip.z.value_or(0));
    };

    GrowthModel alone = GrowthModel::copying(fresh);
    alone.rosetteShape(yuccaParams());
    const GrowthModel own = withRing(false);
    const GrowthModel other = withRing(true);
    // Whole nodes are compared, without tolerance: a ring of the leaf's own trunk may not disturb
    // the layout even by rounding.
    for (int64_t i : leafChain(own, 1))
        EXPECT_EQ(own.nodes[static_cast<size_t>(i)], alone.nodes[static_cast<size_t>(i)]);
    EXPECT_GT(distance(other), distance(alone) + 1) << "pushed off the other stem's ring";
    for (int64_t i : leafChain(other, 1)) {
        const Node& n = other.nodes[static_cast<size_t>(i)];
        EXPECT_NEAR(length3(n), length3(alone.nodes[static_cast<size_t>(i)]), 1e-9)
            << "dodging keeps the length";
    }
}

// A plant far off any screen lays out the same leaves, within rounding, as one standing on it.
TEST(RosetteLayoutTest, FarOffScreenTheLayoutStaysBoundedAndTheSame) {
    const GrowthModel near = test::grownYucca(40);
    GrowthModel far = GrowthModel::copying(near);
    const Point by{4e6, -3e6};
    // Moving the plant and laying it out again forces the layout to compute at the large
    // coordinates. Doubles near 4e6 are about 5e-10 apart, so the tolerance of 1e-4 leaves room
    // for errors that add up along a leaf.
    far.translate(by);
    far.rosetteShape(yuccaParams());
    ASSERT_EQ(far.nodes.size(), near.nodes.size());
    for (size_t i = 0; i < near.nodes.size(); ++i) {
        EXPECT_NEAR(far.nodes[i].pos.x - by.x, near.nodes[i].pos.x, 1e-4) << i;
        EXPECT_NEAR(far.nodes[i].pos.y - by.y, near.nodes[i].pos.y, 1e-4) << i;
    }
    EXPECT_EQ(far.inconsistency(), std::nullopt);
}

}  // namespace
}  // namespace verdany
