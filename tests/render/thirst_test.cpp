/*
 * Pins down how a plant's thirst changes its looks, from the care values to the colour, pose and
 * bend that get drawn. Care becomes a level with a maximum stage; the level gives each leaf a
 * stage, and the stage drives its colour, dry edge, tint, angle, tilt and size. The level also
 * gives a droop, and droop is what the two model functions take to bend thin wood. The edge field
 * is checked separately, on small masks built in memory. Many expected values repeat a formula's
 * constants, so retuning one means changing both sides.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "core/growth_model.h"
#include "platform/grey_mask.h"
#include "render/drooped_model.h"
#include "render/edge_field.h"
#include "render/hash01.h"
#include "render/thirst.h"

namespace verdany {
namespace {

constexpr double pi = std::numbers::pi;

// The direction is derived from the two ends, so the segment and its dir always agree at the
// start. No z or heading is set; tests that need a heading add it themselves.
Node node(int64_t id, Point start, Point pos, std::optional<int64_t> parent, double width) {
    Node n;
    n.id = id;
    n.start = start;
    n.pos = pos;
    n.dir = std::atan2(pos.y - start.y, pos.x - start.x);
    n.parent = parent;
    n.width = width;
    return n;
}

// The given nodes replace whatever the constructor made. The tests number ids from 0 in vector
// order, so an id is also the index into the nodes and the widths.
GrowthModel modelWith(const Species& species, std::vector<Node> nodes) {
    GrowthModel m(species, Point{0, 0}, 7, 1);
    m.nodes = std::move(nodes);
    return m;
}

TEST(ThirstTest, OfCareAndDroop) {
    struct Row {
        double severity;
        double maxStage;
    };
    // The rows fit 2.5 + 0.5 × severity with severity held to 0..1: 0.4 gives 2.7, while -1 stays
    // at 2.5 and 3 stops at 3.0.
    for (const Row& r : {Row{0, 2.5}, Row{-1, 2.5}, Row{0.4, 2.7}, Row{3, 3.0}}) {
        Care care;
        care.severity = r.severity;
        care.thirst = 0.3;
        const Thirst t = Thirst::of(care);
        EXPECT_DOUBLE_EQ(t.maxStage, r.maxStage) << r.severity;
        EXPECT_EQ(t.level, 0.3);
        EXPECT_EQ(t.style, Thirst::Style::full);
    }
    struct DroopRow {
        double level;
        double droop;
    };
    // Droop starts above level 0.45 and is complete at 0.85. Level 0.65 is the midpoint, so it
    // gives 0.5.
    for (const DroopRow& r :
         {DroopRow{0, 0}, DroopRow{0.45, 0}, DroopRow{0.65, 0.5}, DroopRow{0.85, 1}, DroopRow{2, 1}}) {
        Thirst t;
        t.level = r.level;
        EXPECT_NEAR(t.droop(), r.droop, 1e-12) << r.level;
        t.style = Thirst::Style::color;
        EXPECT_EQ(t.droop(), 0);
        t.style = Thirst::Style::edges;
        EXPECT_EQ(t.droop(), 0);
    }
    // Equal bounds leave a range of zero width, which must give 0 rather than a division by zero.
    EXPECT_EQ(smooth(1, 1, 0.5), 0);
    EXPECT_DOUBLE_EQ(smooth(0, 2, 1), 0.5);
}

TEST(ThirstTest, LeafStagesSpreadAroundThreeTimesTheLevel) {
    Thirst none;
    Thirst severe;
    severe.level = 1;
    severe.maxStage = 2.7;
    Thirst mild;
    mild.level = 0.2;
    double sum = 0;
    for (int64_t i = 0; i < 400; ++i) {
        Leaf2 leaf;
        // Integer division gives three leaves in a row the same nid, so the seed, age and light
        // have to tell them apart.
        leaf.nid = i / 3;
        leaf.seed = i;
        leaf.age = (i % 7) / 6.0;
        leaf.light = (i % 5) / 4.0;
        EXPECT_EQ(leafStage(leaf, none), 0);
        const double s = leafStage(leaf, severe);
        EXPECT_LE(s, 2.7);
        EXPECT_GE(s, 0);
        sum += leafStage(leaf, mild);
    }
    EXPECT_NEAR(sum / 400, 0.6, 0.2);
    // A shaded leaf is ahead of the same leaf in the light.
    Leaf2 lit;
    lit.light = 1;
    // The copy differs in light alone, so the spread by seed cannot decide the comparison.
    Leaf2 shaded = lit;
    shaded.light = 0;
    EXPECT_GT(leafStage(shaded, mild), leafStage(lit, mild));
}

TEST(ThirstTest, ColoursEdgesAndTints) {
    const RGB base{0.2, 0.5, 0.1};
    EXPECT_EQ(thirstColor(base, 0, 1), base);
    EXPECT_EQ(thirstColor(base, -1, 1), base);
    EXPECT_EQ(thirstColor(base, 3, 0), (RGB{0.58, 0.43, 0.25}));
    EXPECT_EQ(thirstColor(base, 3, 1), (RGB{0.49, 0.35, 0.21}));
    EXPECT_EQ(thirstColor(base, 3.5, 5), (RGB{0.65, 0.51, 0.31}));
    // Stage 1: 70 % of the way to the dull tone of luminance 0.36.
    const RGB dull = thirstColor(base, 1, 0);
    // Here l is 0.366, so the dull red is 1.05 × 0.366 + 0.04 = 0.4243 and the expected red about
    // 0.357.
    const double l = 0.3 * 0.2 + 0.59 * 0.5 + 0.11 * 0.1;
    EXPECT_NEAR(dull.r, 0.2 + 0.7 * (1.05 * l + 0.04 - 0.2), 1e-12);
    EXPECT_NEAR(dull.b, 0.1 + 0.7 * (0.7 * l - 0.1), 1e-12);

    // The front runs over stages 1.1 to 2.6. Below that the fraction is negative, and raising it
    // to 1.6 would give NaN, so it must be held at 0.
    EXPECT_EQ(edgeFront(1.1), 0);
    EXPECT_EQ(edgeFront(0.5), 0);
    EXPECT_DOUBLE_EQ(edgeFront(2.6), 1);
    EXPECT_DOUBLE_EQ(edgeFront(1.85), std::pow(0.5, 1.6));
    EXPECT_EQ(thirstTint(0.3, 1.5), 0.3);
    EXPECT_DOUBLE_EQ(thirstTint(0.3, 2), 0.65);
    EXPECT_EQ(thirstTint(0.3, 2.5), 1);
}

TEST(ThirstTest, ThirstyLeavesTurnFlattenAndShrink) {
    Leaf2 leaf;
    leaf.angle = 0;
    leaf.tilt = 0.8;
    leaf.size = 10;
    leaf.seed = 17;
    Thirst full;
    const ThirstyLeaf same = thirstyLeaf(leaf, 1, full);
    EXPECT_EQ(same.angle, 0);
    EXPECT_EQ(same.tilt, 0.8);
    EXPECT_EQ(same.size, 10);
    const ThirstyLeaf dry = thirstyLeaf(leaf, 2.5, full);
    // The turn varies with the leaf's seed, 17 here, so the test repeats the same hash call to
    // know this leaf's share.
    const double f = 0.45 * (0.7 + 0.6 * hash01(17, 92));
    EXPECT_NEAR(dry.angle, -f * pi / 2, 1e-12);
    EXPECT_NEAR(dry.tilt, 0.8 * 0.775, 1e-12);
    EXPECT_NEAR(dry.size, 9.4, 1e-12);
    Thirst edges;
    edges.style = Thirst::Style::edges;
    EXPECT_EQ(thirstyLeaf(leaf, 2.5, edges).angle, 0);
    leaf.angle = -pi / 2;
    EXPECT_NEAR(thirstyLeaf(leaf, 3, full).angle, -pi / 2, 1e-15);
}

TEST(EdgeFieldTest, DiscSquareAndSpray) {
    std::vector<uint8_t> disc(21 * 21, 0);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if (std::hypot(x - 10, y - 10) <= 8) disc[y * 21 + x] = 255;
    Sprite s;
    s.mask = greyImage(21, 21, disc.data(), 21);
    const EdgeField f = edgeField(s, false);
    ASSERT_EQ(f.w, 21);
    ASSERT_EQ(f.d.size(), 21u * 21u);
    auto at = [&](int x, int y) { return f.d[y * 21 + x]; };
    EXPECT_EQ(at(10, 10), 1);
    EXPECT_GT(at(10, 10), at(14, 10));
    EXPECT_GT(at(14, 10), at(17, 10));
    EXPECT_GT(at(18, 10), 0);
    EXPECT_EQ(at(19, 10), 0);
    EXPECT_EQ(at(0, 0), 0);

    // Pixels on the picture's border lie next to the outside.
    const std::vector<uint8_t> white(5 * 5, 255);
    // Counted from outside, the rings of this square are 1, 2 and 3 pixels deep; divided by the
    // deepest they give 1/3, 2/3 and 1.
    s.mask = greyImage(5, 5, white.data(), 5);
    const EdgeField square = edgeField(s, false);
    EXPECT_FLOAT_EQ(square.d[0], 1.f / 3);
    EXPECT_FLOAT_EQ(square.d[1 * 5 + 2], 2.f / 3);
    EXPECT_FLOAT_EQ(square.d[2 * 5 + 2], 1.f);

    Sprite spray;
    spray.mask = QImage(512, 4, QImage::Format_Grayscale8);
    // The mask is empty, so the ramp can only come from base and tip: at x = 254 it is 1 - (254 -
    // 6) / 496 = 0.5, and it is held at 1 before the base and 0 past the tip.
    spray.mask.fill(0);
    spray.base = {6, 2};
    spray.tip = {502, 2};
    const EdgeField ramp = edgeField(spray, true);
    EXPECT_EQ(ramp.d[3], 1);
    EXPECT_FLOAT_EQ(ramp.d[254], 0.5f);
    EXPECT_EQ(ramp.d[3 * 512 + 510], 0);
}

TEST(DroopedModelTest, ThinWoodBendsTowardTheGround) {
    // Trunk, a thick branch (no bend of its own), a bare twig of width 0, and a thick piece after it.
    const std::vector<Node> nodes{node(0, {0, 0}, {0, 10}, std::nullopt, 4), node(1, {0, 10}, {10, 10}, 0, 2),
                                  node(2, {10, 10}, {20, 10}, 1, 0), node(3, {20, 10}, {30, 10}, 2, 2)};
    const GrowthModel m = modelWith(Species::latifoglia(), nodes);
    const std::vector<double> widths{4, 2, 0, 2};
    const GrowthModel d = droopedModel(m, 0.5, &widths);
    EXPECT_EQ(d.nodes[0], m.nodes[0]);
    EXPECT_EQ(d.nodes[1], m.nodes[1]);
    const double w = -pi / 20;  // 10 % of the quarter turn to straight down
    EXPECT_NEAR(d.nodes[2].pos.x, 10 + 10 * std::cos(w), 1e-12);
    EXPECT_NEAR(d.nodes[2].pos.y, 10 + 10 * std::sin(w), 1e-12);
    EXPECT_NEAR(d.nodes[2].dir, w, 1e-12);
    // The last piece is too thick to bend by itself but is carried along: it starts at its
    // parent's new end and turns by the same angle, which keeps the wood joined.
    EXPECT_EQ(d.nodes[3].start, d.nodes[2].pos);
    EXPECT_NEAR(d.nodes[3].pos.x, d.nodes[2].pos.x + 10 * std::cos(w), 1e-12);
    EXPECT_NEAR(d.nodes[3].dir, w, 1e-12);
    EXPECT_EQ(droopedModel(m, 0, &widths).nodes, m.nodes);
}

TEST(DroopedModelTest, SolidWiltTurnsSegmentsHeadingsAndBuds) {
    Node trunk = node(0, {0, 0}, {0, 10}, std::nullopt, 4);
    Node twig = node(1, {0, 10}, {10, 10}, 0, 0);
    twig.heading = Vec3{1, 0, 0};
    twig.buds.push_back(Bud{});
    const GrowthModel m = modelWith(Species::latifoglia(), {trunk, twig});
    ASSERT_TRUE(m.species.solid);
    const std::vector<double> widths{4, 0};
    const GrowthModel d = droopedModel3(m, 1, &widths);
    const double a = -pi / 10;  // 20 % of the angle to straight down
    EXPECT_NEAR(d.nodes[1].pos.x, 10 * std::cos(a), 1e-9);
    EXPECT_NEAR(d.nodes[1].pos.y, 10 + 10 * std::sin(a), 1e-9);
    EXPECT_NEAR(*d.nodes[1].z, 0, 1e-12);
    EXPECT_NEAR(d.nodes[1].dir, a, 1e-9);
    ASSERT_TRUE(d.nodes[1].heading);
    EXPECT_NEAR(d.nodes[1].heading->y, std::sin(a), 1e-9);
    // The bud was given no heading, yet it comes back with one along the bent twig.
    ASSERT_TRUE(d.nodes[1].buds[0].heading);
    EXPECT_NEAR(d.nodes[1].buds[0].heading->x, std::cos(a), 1e-9);
    EXPECT_EQ(d.nodes[0].pos, m.nodes[0].pos);

    const GrowthModel ivy = modelWith(Species::edera(), {trunk, twig});
    EXPECT_EQ(droopedModel3(ivy, 1, &widths).nodes, ivy.nodes);
    EXPECT_EQ(droopedModel3(m, 0, &widths).nodes, m.nodes);
}

}  // namespace
}  // namespace verdany
