/*
 * Checks the steps from a grown plant to the wood that is drawn. Widths are capped first, thirst
 * bends thin twigs, and solid species are turned to their view angle; drawnModel does this on a
 * copy and leaves its input alone. woodAxes then joins each node with its axis children into one
 * sampled curve, using widths that displayWidths gives per node of the same model. A lateral's
 * curve starts inside its parent and may get a second, short junction piece, known by the
 * complement of the lateral's id. Models are built by hand, and many expected counts and widths
 * are worked out in place.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "core/growth_model.h"
#include "draw_fixtures.h"
#include "render/axis_samples.h"
#include "render/display_widths.h"
#include "render/drawn_model.h"
#include "render/thirst.h"

namespace verdany {
namespace {

using test::add;
using test::flatModel;

// Returns the axis with this id, or null if there is none. The pointer leads into the vector
// passed in, so that vector must outlive it.
const AxisSamples* axisWithID(const std::vector<AxisSamples>& axes, int64_t id) {
    for (const AxisSamples& a : axes)
        if (a.id == id) return &a;
    return nullptr;
}

// Takes the widths from the same model as the axes, since they are looked up by node index.
std::vector<AxisSamples> sampled(const GrowthModel& m) {
    return woodAxes(m, displayWidths(m));
}

TEST(DrawnModelTest, CappedWidthsCarryDownEveryAxis) {
    GrowthModel m = flatModel();
    const int64_t trunk = add(m, std::nullopt, {0, 0}, {0, 10}, false, 10);
    const int64_t top = add(m, trunk, {0, 10}, {0, 20}, false, 12);
    const int64_t side = add(m, trunk, {0, 10}, {10, 15}, true, 12);
    const int64_t sideOn = add(m, side, {10, 15}, {20, 18}, false, 9);
    const int64_t twig = add(m, side, {10, 15}, {12, 25}, true, 7);
    // At 20 wide this lateral is far over its cap of 7.5, so an unchanged width shows that removed
    // nodes are passed over.
    const int64_t gone = add(m, trunk, {0, 10}, {-10, 15}, true, 20);
    m.nodes[size_t(gone)].removed = true;

    const GrowthModel c = cappedWidths(m, lateralCap);
    EXPECT_EQ(c.nodes[size_t(trunk)].width, 10);
    EXPECT_EQ(c.nodes[size_t(top)].width, 10) << "an axis child is never wider than its parent";
    EXPECT_EQ(c.nodes[size_t(side)].width, 7.5) << "a lateral of a 10-point stem is capped at 7.5";
    EXPECT_EQ(c.nodes[size_t(sideOn)].width, 7.5) << "the cap carries down the lateral's axis";
    // The cap is 0.75 * 12 = 9, so the twig keeps its 7. Measured against the parent's capped
    // width of 7.5, the limit would be 5.625 and the twig would shrink.
    EXPECT_EQ(c.nodes[size_t(twig)].width, std::min(7.0, 0.75 * 12)) << "capped by the parent's input width";
    EXPECT_EQ(c.nodes[size_t(gone)].width, 20) << "removed nodes keep their widths";
    EXPECT_EQ(m.nodes[size_t(side)].width, 12) << "the input is not changed";
}

// Copies of a node list share whole chunks until one is written to, so capping must write only to
// nodes whose width really changes.
TEST(DrawnModelTest, TheDrawnCopySharesTheNodesInWhichNoWidthIsCapped) {
    GrowthModel m = flatModel();
    const int64_t trunk = add(m, std::nullopt, {0, 0}, {0, 10}, false, 10);
    int64_t last = trunk;
    // With the trunk this makes three full chunks, 0 to 2, and the lateral added next opens chunk
    // 3. Widths along the chain never grow, so nothing in it is capped.
    for (size_t i = 1; i < 3 * NodeList::chunkSize; ++i) last = add(m, last, {0, 10}, {0, 20}, false, 9);
    // A lateral too wide for its stem, in the last chunk.
    add(m, last, {0, 20}, {5, 25}, true, 9);

    const GrowthModel drawn = drawnModel(m);
    EXPECT_TRUE(NodeList::sameChunk(drawn.nodes, m.nodes, 0));
    EXPECT_TRUE(NodeList::sameChunk(drawn.nodes, m.nodes, 1));
    EXPECT_FALSE(NodeList::sameChunk(drawn.nodes, m.nodes, 3));
    // The cap of 0.75 * 9 = 6.75 is written to the drawn copy only.
    EXPECT_EQ(drawn.nodes.back().width, 0.75 * 9);
    EXPECT_EQ(m.nodes.back().width, 9);
}

TEST(DrawnModelTest, DroopIsTheThirstLooksDroop) {
    for (double thirst : {0.0, 0.45, 0.5, 0.65, 0.8, 0.85, 1.2}) {
        GrowthModel m = flatModel();
        m.care.thirst = thirst;
        // Compared exactly: wood and leaves must droop by the same amount at every thirst level.
        EXPECT_EQ(droopAmount(m), Thirst::of(m.care).droop()) << thirst;
    }

    GrowthModel m = flatModel();
    const int64_t trunk = add(m, std::nullopt, {0, 0}, {0, 10}, false, 4);
    // A level twig only 0.2 wide, so that any bending shows as a lower y.
    const int64_t twig = add(m, trunk, {0, 10}, {10, 10}, true, 0.2);
    EXPECT_EQ(shownModel(m).nodes[size_t(twig)].pos, m.nodes[size_t(twig)].pos) << "no thirst, no wilting";
    m.care.thirst = 0.85;
    const GrowthModel drawn = drawnModel(m);
    const Node& wilted = drawn.nodes[size_t(twig)];
    EXPECT_LT(wilted.pos.y, 10) << "a thirsty plant's thin twig bends down";
    // Wilting turns the twig about its start, so its length of 10 stays the same.
    EXPECT_NEAR(std::hypot(wilted.pos.x - wilted.start.x, wilted.pos.y - wilted.start.y), 10, 1e-9);
}

TEST(DrawnModelTest, SolidSpeciesAreTurnedByTheirViewAngle) {
    GrowthModel m = test::emptyModel(test::plainSpecies(true), {0, 0});
    add(m, std::nullopt, {0, 0}, {10, 10}, false, 3);
    m.viewAngle = std::numbers::pi / 2;
    const GrowthModel d = drawnModel(m);
    // The drawn node already holds its place on the screen, and its z holds the depth along the
    // line of sight.
    EXPECT_NEAR(d.nodes[0].pos.x, m.screen(m.nodes[0].p3()).x, 1e-9);
    ASSERT_TRUE(d.nodes[0].z.has_value());
    EXPECT_NEAR(*d.nodes[0].z, m.depth(m.nodes[0].p3()), 1e-9);

    // Capped and turned as the 3D variant is, with or without thirst.
    const int64_t side = add(m, 0, {10, 10}, {20, 12}, true, 5);
    m.nodes[size_t(side)].z0 = 0;
    m.nodes[size_t(side)].z = 4;
    for (double thirst : {0.0, 0.7}) {
        m.care.thirst = thirst;
        const GrowthModel drawn = drawnModel(m);
        // Capping, wilting and turning must give the same nodes here as in the solid model seen
        // from the view angle, so whole node lists are compared.
        const GrowthModel want = solidModel(m).viewed();
        EXPECT_EQ(drawn.nodes, want.nodes) << thirst;
        // A lateral 5 wide on a stem 3 wide is capped at 2.25.
        EXPECT_EQ(drawn.nodes[size_t(side)].width, 0.75 * 3);
    }
}

TEST(AxisSamplesTest, OneInternodeIsOneAxisOfTwoSamples) {
    GrowthModel m = flatModel();
    add(m, std::nullopt, {0, 0}, {0, 10}, false, 1);
    const auto axes = sampled(m);
    ASSERT_EQ(axes.size(), 1u);
    const AxisSamples& a = axes[0];
    EXPECT_EQ(a.id, m.nodes[0].id);
    ASSERT_EQ(a.pts.size(), 2u);
    EXPECT_EQ(a.pts[0], (Point{0, 0}));
    EXPECT_EQ(a.pts[1], (Point{0, 10}));
    EXPECT_EQ(a.arc, (std::vector<double>{0, 10}));
    // woodAxes knows nothing of light; the exposures are filled in later, when a draw state is
    // made.
    EXPECT_TRUE(a.ex.empty());
    EXPECT_FALSE(a.collar.has_value());
    EXPECT_EQ(a.band, 0);
    // The root starts at its model width; its thin tip (drawn 0.887 wide) tapers to 30 %.
    EXPECT_EQ(a.w[0], 1);
    EXPECT_NEAR(a.w[1], 0.3 * std::exp(-0.12), 1e-12);
}

TEST(AxisSamplesTest, SampleCountsFollowTheTurn) {
    // A 30-point segment turning by 90 degrees takes min(floor(30 x 1.5708 / 1.2) + 1, 20) = 20 samples;
    // the next one (42.4 points, turning by 45 degrees) min(27 + 1, 28) = 28.
    GrowthModel m = flatModel();
    const int64_t a = add(m, std::nullopt, {0, 0}, {0, 30}, false, 4);
    add(m, a, {0, 30}, {30, 0}, false, 4);
    const auto axes = sampled(m);
    ASSERT_EQ(axes.size(), 1u);
    const AxisSamples& s = axes[0];
    // One start sample, then 20 and 28 for the two segments, 49 in all.
    ASSERT_EQ(s.pts.size(), 1u + 20 + 28);
    EXPECT_EQ(s.pts[20], (Point{0, 30})) << "each segment ends exactly on its raw point";
    EXPECT_EQ(s.pts.back(), (Point{30, 0}));
    // The sample on a joint belongs to the node that ends there; the next node's samples start one
    // further on.
    EXPECT_EQ(s.nid[20], m.nodes[0].id);
    EXPECT_EQ(s.nid[21], m.nodes[1].id);
    // Looking up a place by arc length relies on this order.
    for (size_t j = 1; j < s.arc.size(); ++j) EXPECT_GE(s.arc[j], s.arc[j - 1]);

    // A straight chain gets one sample per raw segment.
    GrowthModel line = flatModel();
    int64_t at = add(line, std::nullopt, {0, 0}, {0, 10}, false, 4);
    for (int k = 2; k <= 4; ++k) at = add(line, at, {0, 10.0 * (k - 1)}, {0, 10.0 * k}, false, 4);
    // Four straight segments and the start point give five samples.
    EXPECT_EQ(sampled(line)[0].pts.size(), 5u);
}

TEST(AxisSamplesTest, LateralFlaresAtItsJunctionAndGetsAJunctionPiece) {
    GrowthModel m = flatModel();
    const int64_t trunk = add(m, std::nullopt, {0, 0}, {0, 40}, false, 10);
    const int64_t side = add(m, trunk, {0, 40}, {40, 40}, true, 2);
    const std::vector<double> widths = displayWidths(m);
    const auto axes = woodAxes(m, widths);
    ASSERT_EQ(axes.size(), 3u);
    // Twigs first, the trunk last, the junction piece right after the axis it grows from.
    EXPECT_EQ(axes[0].id, m.nodes[size_t(side)].id);
    EXPECT_EQ(axes[1].id, m.nodes[size_t(trunk)].id);
    EXPECT_EQ(axes[2].id, ~m.nodes[size_t(side)].id);
    EXPECT_EQ(axes[2].sourceID(), axes[0].id);

    const AxisSamples& lat = axes[0];
    // Raw points (0, 20), (0, 40), (40, 40): 13 samples up the trunk's line, 16 along the lateral.
    ASSERT_EQ(lat.pts.size(), 30u);
    EXPECT_EQ(lat.pts[0], (Point{0, 20})) << "a lateral starts at the middle of its parent";
    EXPECT_DOUBLE_EQ(lat.w[0], 1.7 * 2) << "the base widens by 70 %";
    // The flare may widen the base but never beyond the parent's width of 10.
    for (double w : lat.w) EXPECT_LE(w, 10);
    // Past 5 L = 22 points of arc the flare has faded: width as interpolated, 2 toward the tip's drawn width.
    ASSERT_GT(lat.arc[17], 22);
    // Sample 13 is the corner at (0, 40), so sample 17 is 4 of 16 steps along the lateral, a
    // quarter of the way to the tip's width.
    EXPECT_DOUBLE_EQ(lat.w[17], 2 + (widths[size_t(side)] - 2) * 0.25);
    EXPECT_NEAR(lat.w.back(), 0.3 * widths[size_t(side)], 1e-12);

    const AxisSamples& j = axes[2];
    ASSERT_TRUE(j.collar.has_value());
    EXPECT_EQ(j.collar->strength, 1) << "flat-drawn laterals lie in the drawing plane";
    EXPECT_EQ(j.collar->anchor, lat.pts[0]);
    EXPECT_DOUBLE_EQ(j.collar->angle, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(j.collar->radius, collarScale * widths[size_t(trunk)] * 0.5);
    // One past the first sample beyond 6 x the parent's drawn width.
    size_t end = 0;
    while (lat.arc[end] <= 6 * widths[size_t(trunk)]) ++end;
    // The piece includes the first sample beyond the limit, hence one more than its index.
    EXPECT_EQ(j.pts.size(), end + 1);
    EXPECT_EQ(j.band, lat.band);
    // The piece repeats the start of its lateral with the same widths, so the two cover each other
    // when drawn.
    EXPECT_TRUE(std::equal(j.w.begin(), j.w.end(), lat.w.begin()));
}

TEST(AxisSamplesTest, StubKeepsItsWidthAndThinTipsTaper) {
    // Both runs build the same plant; only the stub mark on the last node differs, and it alone
    // decides whether the tip tapers.
    for (bool stub : {false, true}) {
        GrowthModel m = flatModel();
        const int64_t a = add(m, std::nullopt, {0, 0}, {0, 20}, false, 1.5);
        add(m, a, {0, 20}, {0, 40}, false, 1.5);
        m.nodes[1].stub = stub;
        const std::vector<double> widths = displayWidths(m);
        const AxisSamples s = woodAxes(m, widths)[0];
        if (stub)
            EXPECT_EQ(s.w.back(), widths[1]) << "a cut branch keeps its full width at the cut";
        else
            EXPECT_NEAR(s.w.back(), 0.3 * widths[1], 1e-12) << "an uncut thin tip ends at 30 %";
    }

    std::vector<double> w{4, 4, 4, 4, 4};
    taperTip(w, {0, 10, 20, 30, 40});
    // Taper over min(40 / 2, max(8 x 4, 6)) = 20 points: the sample 10 points from the tip keeps 65 %.
    EXPECT_EQ(w[0], 4);
    // This sample is exactly 20 points from the tip, where the taper begins, so it keeps its full
    // width.
    EXPECT_EQ(w[2], 4);
    EXPECT_DOUBLE_EQ(w[3], 4 * (0.3 + 0.7 * 0.5));
    EXPECT_DOUBLE_EQ(w[4], 4 * 0.3);
    std::vector<double> one{3};
    // An axis of length 0 would have a taper length of 0 as well, so its width must be left alone.
    taperTip(one, {0});
    EXPECT_EQ(one[0], 3) << "nothing to taper on an axis of no length";
}

TEST(AxisSamplesTest, SolidLateralPointingAtTheViewerStartsAtItsSurface) {
    GrowthModel m = test::emptyModel(test::plainSpecies(true), {0, 0});
    const int64_t trunk = add(m, std::nullopt, {0, 0}, {0, 20}, false, 6);
    m.nodes[0].z0 = 0;
    m.nodes[0].z = 0;
    const int64_t at = add(m, trunk, {0, 20}, {1, 20}, true, 2);
    m.nodes[size_t(at)].z0 = 0;
    m.nodes[size_t(at)].z = 10;
    const int64_t flat = add(m, trunk, {0, 20}, {-10, 25}, true, 2);
    m.nodes[size_t(flat)].z0 = 0;
    m.nodes[size_t(flat)].z = 0;
    const std::vector<double> widths = displayWidths(m);
    const auto axes = woodAxes(m, widths);

    const AxisSamples* toward = axisWithID(axes, m.nodes[size_t(at)].id);
    ASSERT_NE(toward, nullptr);
    // The lateral runs 1 across and 10 toward the viewer, a length of sqrt(101). Going one trunk
    // radius along it moves the start only radius / sqrt(101) sideways on the screen.
    const double r = widths[size_t(trunk)] * 0.5 / std::sqrt(101.0);
    EXPECT_NEAR(toward->pts[0].x, r, 1e-12) << "a single start sample at the parent's surface";
    EXPECT_NEAR(toward->pts[0].y, 20, 1e-12);
    EXPECT_DOUBLE_EQ(toward->w[0], 1.7 * 2) << "the flare still widens its base";
    EXPECT_EQ(axisWithID(axes, ~m.nodes[size_t(at)].id), nullptr) << "no junction piece";

    // The second lateral has no depth at all, so it gets a junction piece at full strength.
    const AxisSamples* sideways = axisWithID(axes, ~m.nodes[size_t(flat)].id);
    ASSERT_NE(sideways, nullptr);
    EXPECT_EQ(sideways->collar->strength, 1);

    // A lateral in the drawing plane is drawn just before its parent.
    size_t flatAt = 0, trunkAt = 0;
    for (size_t i = 0; i < axes.size(); ++i) {
        if (axes[i].id == m.nodes[size_t(flat)].id) flatAt = i;
        if (axes[i].id == m.nodes[size_t(trunk)].id) trunkAt = i;
    }
    // Being next to each other in the list is what matters, since later axes are painted over
    // earlier ones.
    EXPECT_EQ(flatAt + 1, trunkAt);
}

TEST(AxisSamplesTest, DrawingOrderAndRemovedNodes) {
    GrowthModel m = flatModel();
    const int64_t trunk = add(m, std::nullopt, {0, 0}, {0, 10}, false, 3);
    const int64_t top = add(m, trunk, {0, 10}, {0, 20}, false, 3);
    const int64_t l1 = add(m, trunk, {0, 10}, {10, 12}, true, 2);
    const int64_t l2 = add(m, l1, {10, 12}, {12, 20}, true, 1);
    const int64_t cut = add(m, top, {0, 20}, {-8, 24}, true, 1);
    m.nodes[size_t(cut)].removed = true;
    const auto id = [&](int64_t i) { return m.nodes[size_t(i)].id; };

    std::vector<int64_t> order;
    for (const AxisSamples& a : sampled(m)) order.push_back(a.id);
    // The twig l2 comes before l1, and l1 before the trunk. Each junction piece waits until the
    // parent it grows from is drawn. The removed lateral leaves no entry.
    EXPECT_EQ(order, (std::vector<int64_t>{id(l2), id(l1), ~id(l2), id(trunk), ~id(l1)}));

    m.nodes[size_t(top)].removed = true;
    // The axis is copied in the same statement because the temporary vector is gone right after
    // it.
    const AxisSamples trunkAxis = *axisWithID(sampled(m), id(trunk));
    // With the upper node removed, only the start and end of the first internode remain.
    EXPECT_EQ(trunkAxis.pts.size(), 2u) << "a removed node ends the chain";
}

TEST(AxisSamplesTest, LookupInterpolatesAndHoldsTheEnds) {
    AxisSamples a;
    a.pts = {{0, 0}, {0, 10}, {10, 10}};
    a.w = {4, 2, 1};
    a.arc = {0, 10, 20};
    a.nid = {1, 1, 2};
    a.ex = {0.2, 0.6, 1.0};
    struct Row {
        double s;
        Point point;
        double width;
        double exposure;
    };
    // Places before the start or past the end give the end values. At 12.5 the lookup is a quarter
    // of the way from arc 10 to 20: x is 2.5, the width 2 - 0.25 = 1.75 and the exposure 0.6 + 0.1
    // = 0.7.
    for (const Row& r :
         {Row{-5, {0, 0}, 4, 0.2}, Row{0, {0, 0}, 4, 0.2}, Row{5, {0, 5}, 3, 0.4}, Row{10, {0, 10}, 2, 0.6},
          Row{12.5, {2.5, 10}, 1.75, 0.7}, Row{20, {10, 10}, 1, 1}, Row{99, {10, 10}, 1, 1}}) {
        const AxisSamples::Sample s = a.at(r.s);
        EXPECT_NEAR(s.point.x, r.point.x, 1e-12) << r.s;
        EXPECT_NEAR(s.point.y, r.point.y, 1e-12) << r.s;
        EXPECT_NEAR(s.width, r.width, 1e-12) << r.s;
        EXPECT_NEAR(s.exposure, r.exposure, 1e-12) << r.s;
    }
    AxisSamples one;
    one.pts = {{3, 4}};
    one.w = {2};
    one.arc = {0};
    one.nid = {7};
    one.ex = {0.5};
    // With a single sample there is no segment to interpolate on, so every place gives that one
    // point.
    for (double s : {-1.0, 0.0, 3.0}) EXPECT_EQ(one.at(s).point, (Point{3, 4}));
}

}  // namespace
}  // namespace verdany
