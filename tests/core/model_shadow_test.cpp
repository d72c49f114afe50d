#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/shade3d.h"
#include "core/test_models.h"

namespace verdany {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double shadowAt(const LightField& f, int64_t col, int64_t row) {
    return f.shadow[static_cast<size_t>(col + row * f.cols)];
}

double sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

// A field of 20 x 20 cells of 8 pt.
LightField field20() {
    return LightField(Size{160, 160}, 8);
}

TEST(CastShadowTest, CastsTheLeavesAndLivingTipsOfTheCycle) {
    // shadowA 1, shadowB 2, depth 1: a leaf puts 1 in its cell and 0.5 into three cells below.
    GrowthModel m = test::emptyModel(test::plainSpecies(false), Point{80, 0});
    m.cycle = 5;
    const int64_t leafy = test::addNode(m, std::nullopt, Point{44, 0}, Point{44, 84}, false, 6);
    test::addNode(m, leafy, Point{44, 84}, Point{124, 84}, true, 100);
    m.nodes.back().removed = true;
    test::addNode(m, leafy, Point{44, 84}, Point{124, 44}, true, 5);  // leaves gone, no tip
    const int64_t tipped = test::addNode(m, leafy, Point{44, 84}, Point{84, 124}, true, 5);
    m.nodes[static_cast<size_t>(tipped)].tip = Bud{};
    const int64_t dried = test::addNode(m, leafy, Point{44, 84}, Point{124, 124}, true, 5);
    m.nodes[static_cast<size_t>(dried)].tip = Bud{};
    m.nodes[static_cast<size_t>(dried)].tip->dead = true;

    LightField f = field20();
    f.shadow[0] = 9;                       // cleared first
    m.castShadow(f, std::nullopt, false);  // the coming cycle, 6
    EXPECT_EQ(shadowAt(f, 5, 10), 1);
    EXPECT_EQ(shadowAt(f, 10, 15), 1);
    EXPECT_EQ(shadowAt(f, 9, 14), 0.5);
    EXPECT_EQ(sum(f.shadow), 2 * (1 + 3 * 0.5));
    EXPECT_TRUE(f.far[0].empty());

    m.castShadow(f, 7, true);  // the first leaf has fallen by cycle 7
    EXPECT_EQ(shadowAt(f, 5, 10), 0);
    EXPECT_EQ(sum(f.shadow), 1 + 3 * 0.5);
    EXPECT_EQ(f.far[0].size(), 9u);
}

TEST(CastShadowTest, OuterLeavesCastMoreAndSolidPlantsCastWhereTheyAreSeen) {
    Species s = test::plainSpecies(true);
    s.outerLeaves = OuterLeaves{0.8, 0.35, 3.0, 2, 2.5};
    GrowthModel m = test::emptyModel(s, Point{80, 0});
    m.viewAngle = std::numbers::pi / 2;
    // Seen from the side, x = base.x + 10 at depth 0 stands at base.x; z = 16 stands 16 pt left.
    test::addNode(m, std::nullopt, m.base, Point{90, 84}, false, 100, 0.0, 0.0);
    test::addNode(m, 0, Point{90, 84}, Point{90, 124}, true, 100, 0.0, 16.0);
    m.nodes[1].outer = true;
    LightField f = field20();
    m.castShadow(f, std::nullopt, false);
    EXPECT_EQ(shadowAt(f, 10, 10), 1);
    EXPECT_EQ(shadowAt(f, 8, 15), 2.5);
    EXPECT_EQ(shadowAt(f, 11, 10), 0);
    EXPECT_EQ(sum(f.shadow), 1 + 1.5 + 2.5 + 3 * 1.25);
}

TEST(CastShadowTest, ModelsFarOffScreenCastNothing) {
    GrowthModel m = test::emptyModel(test::plainSpecies(true), Point{1e7, 1e7});
    m.viewAngle = 0.3;
    const Point far[] = {{1e7, 1e7}, {-1e300, 5}, {5, 1e300}, {kNaN, 5}, {5, kInf}, {-kInf, -kInf}};
    for (const Point& p : far) test::addNode(m, std::nullopt, p, p, false, 100, 0.0, 1e300);
    LightField f = field20();
    f.sun = Point{1e300, -1e300};
    m.castShadow(f, std::nullopt, true);
    EXPECT_EQ(sum(f.shadow), 0);
}

TEST(CrowdingTest, CountsOtherBranchesWithLeavesInTheCellsAround) {
    // Cells of 8 pt: nodes 0 and 1 (one branch) sit in cells (0, 0) and (0, 1), node 2 of a side
    // branch in cell (1, 1), its continuation node 3 far away, node 4 is a bare side shoot.
    GrowthModel m = test::emptyModel(test::plainSpecies(false), Point{0, 0});
    test::addNode(m, std::nullopt, Point{4, 0}, Point{4, 4}, false);
    test::addNode(m, 0, Point{4, 4}, Point{4, 12}, false);
    test::addNode(m, 1, Point{4, 12}, Point{12, 12}, true);
    test::addNode(m, 2, Point{12, 12}, Point{100, 100}, false);
    test::addNode(m, 0, Point{4, 4}, Point{6, 6}, true, -1);
    const GrowthModel::Crowding c = m.crowdingAt(0);
    ASSERT_EQ(c.near.size(), 5u);
    EXPECT_EQ(c.near[3], 0);
    EXPECT_EQ(c.near[2], 1.0 / 2);
    EXPECT_EQ(c.near[1], 2.0 / 3);
    EXPECT_EQ(c.near[0], 3.0 / 4);
    EXPECT_EQ(c.near[4], 0) << "bare";
    EXPECT_EQ(c.inner[4], std::numeric_limits<double>::infinity());

    // The light field of a step sets the cell: at 200 pt everything is one cell.
    m.stepLight = std::make_shared<LightField>(Size{400, 400}, 200);
    EXPECT_EQ(m.crowdingAt(0).near[0], (1.0 + 1 + 1 + 1) / 4);
    // At a later cycle no leaf is left.
    const GrowthModel::Crowding bare = m.crowdingAt(1000);
    EXPECT_EQ(bare.near[0], 0);
    EXPECT_EQ(bare.inner[0], std::numeric_limits<double>::infinity());
}

TEST(CrowdingTest, RimRatiosCompareWithTheFarthestLeafInTheSameDirection) {
    // Leaves at x = -20, -10, 10, 20 on one axis: centroid at the origin; the right ones share the
    // azimuth bin 8, the left ones bin 15, both elevation band 4.
    GrowthModel m = test::emptyModel(test::plainSpecies(false), Point{0, 0});
    test::addNode(m, std::nullopt, Point{-20, 0}, Point{-20, 0}, false);
    test::addNode(m, 0, Point{-20, 0}, Point{-10, 0}, false);
    test::addNode(m, 1, Point{-10, 0}, Point{10, 0}, false);
    test::addNode(m, 2, Point{10, 0}, Point{20, 0}, false);
    test::addNode(m, 3, Point{20, 0}, Point{40, 0}, true, -1);   // bare, beyond the farthest leaf
    test::addNode(m, 0, Point{-20, 0}, Point{0, 50}, true, -1);  // bare, in a bin without leaves
    const GrowthModel::Crowding c = m.crowdingAt(0);
    EXPECT_EQ(c.rim, (std::vector<double>{1, 0.5, 0.5, 1, 2, 1}));
    EXPECT_EQ(c.inner[0], (1 + 0.5 + 0.5 + 1) / 4.0);
    EXPECT_EQ(c.inner[2], (0.5 + 1) / 2.0);
    EXPECT_EQ(c.near[0], 0) << "one branch has no neighbours";
}

TEST(CrowdingTest, NodesAstrayStayBounded) {
    GrowthModel m = test::emptyModel(test::plainSpecies(true), Point{0, 0});
    test::addNode(m, std::nullopt, Point{0, 0}, Point{4, 4}, false, 100, 0.0, 0.0);
    test::addNode(m, 0, Point{4, 4}, Point{1e300, -1e300}, true, 100, 0.0, 1e300);
    test::addNode(m, 0, Point{4, 4}, Point{kNaN, 4}, true, 100, 0.0, -kInf);
    m.scale = 1e-300;
    const GrowthModel::Crowding c = m.crowdingAt(0);
    EXPECT_EQ(c.near.size(), 3u);
    EXPECT_EQ(c.rim.size(), 3u);
}

TEST(Shade3DTest, GridCoversThePointsWithItsMarginExceptAbove) {
    const Shade3D s(8, {Vec3{0, 0, 0}, Vec3{16, 24, 8}}, 2);  // cells (0, 0, 0) and (2, 3, 1)
    EXPECT_EQ(s.x0, -2);
    EXPECT_EQ(s.y0, -2);
    EXPECT_EQ(s.z0, -2);
    EXPECT_EQ(s.nx, 7);
    EXPECT_EQ(s.ny, 6);
    EXPECT_EQ(s.nz, 6);
    EXPECT_EQ(s.v.size(), 7u * 6 * 6);
    EXPECT_EQ(Shade3D(8, {}, 2).v.size(), 0u);
}

TEST(Shade3DTest, ConesWidenAsSquaresAndLean) {
    Shade3D s(8, {Vec3{4, 28, 4}}, 2);  // cell (0, 3, 0); the grid spans x and z -2..2, y 1..3
    s.cast(Vec3{4, 28, 4}, 1, 2, 2, 0, 0);
    EXPECT_EQ(s.at(Vec3{4, 28, 4}), 1);
    EXPECT_EQ(s.at(Vec3{-4, 20, 12}), 0.5);
    EXPECT_EQ(s.at(Vec3{-12, 20, 4}), 0) << "the second layer is 3 x 3";
    EXPECT_EQ(s.at(Vec3{-12, 12, -12}), 0.25);
    EXPECT_EQ(s.at(Vec3{4, 4, 4}), 0) << "below the grid";
    EXPECT_EQ(s.at(Vec3{4, 36, 4}), 0) << "above the grid";
    double total = 0;
    for (float x : s.v) total += x;
    EXPECT_EQ(total, 1 + 9 * 0.5 + 25 * 0.25);

    Shade3D leaning(8, {Vec3{4, 28, 4}}, 2);
    leaning.cast(Vec3{4, 28, 4}, 1, 2, 2, 1, -1);  // one cell per layer toward +x and -z
    EXPECT_EQ(leaning.at(Vec3{20, 20, -4}), 0.5);
    EXPECT_EQ(leaning.at(Vec3{-4, 20, 4}), 0);
    EXPECT_EQ(leaning.at(Vec3{20, 12, -12}), 0.25);
}

TEST(Shade3DTest, NodesAstrayDoNotSizeTheGrid) {
    std::vector<Vec3> crown;
    for (int i = 0; i < 50; ++i) crown.push_back(Vec3{i * 2.0, 100 + i * 3.0, -i * 1.0});
    crown.push_back(Vec3{1e9, -1e9, 1e12});
    crown.push_back(Vec3{-1e300, 1e300, 0});
    crown.push_back(Vec3{kNaN, 0, kInf});
    Shade3D s(8, crown, 8);
    EXPECT_LE(std::ssize(s.v), Shade3D::maxCells);
    for (int i = 0; i < 50; ++i) s.cast(crown[static_cast<size_t>(i)], 1, 2, 3, 0, 0);
    for (const Vec3& p : crown) s.cast(p, 1, 2, 1000, 1.5, -1.5);
    for (int i = 0; i < 50; i += 7) EXPECT_GE(s.at(crown[static_cast<size_t>(i)]), 1) << i;
    EXPECT_EQ(s.at(Vec3{kNaN, 0, 0}), 0);
}

TEST(Shade3DTest, ModelShadeAndExposureIn3D) {
    Species s = test::plainSpecies(true);
    s.solidShadeScale = 1.5;
    GrowthModel m = test::emptyModel(s, Point{80, 0});
    test::addNode(m, std::nullopt, Point{84, 0}, Point{84, 84}, false, 100, 0.0, 4.0);
    test::addNode(m, 0, Point{84, 84}, Point{84, 44}, true, 3, 4.0, 4.0);  // bare, no tip: no shade
    const double strength = GrowthModel::solidShade.load() * 1.5;          // 2 x 1.5 x shadowA 1

    EXPECT_EQ(m.exposure3(Vec3{84, 84, 4}, 1), 0) << "no light field outside a growth step";
    m.shade3 = m.makeShade3(10);
    EXPECT_EQ(m.shade3->at(Vec3{84, 84, 4}), strength);
    EXPECT_EQ(m.shade3->at(Vec3{76, 76, 12}), strength / 2);
    EXPECT_EQ(m.shade3->at(Vec3{84, 44, 4}), 0);

    m.stepLight = std::make_shared<LightField>(Size{160, 160}, 8);
    EXPECT_DOUBLE_EQ(m.exposure3(Vec3{84, 84, 4}, 1), 1) << "a leaf gives back its own shade";
    EXPECT_DOUBLE_EQ(m.exposure3(Vec3{84, 76, 4}, 0), std::max(0.0, 1 - strength / 2));
    EXPECT_EQ(m.exposure3(Vec3{84, 500, 4}, 0), 0) << "outside the light field";

    // With the sun low on the left the shade leans right (away from it).
    m.sun = Point{-1000, 84};
    const auto leaning = m.makeShade3(10);
    EXPECT_EQ(leaning->at(Vec3{100, 76, 4}), strength / 2);
    EXPECT_EQ(leaning->at(Vec3{76, 76, 4}), 0);
}

}  // namespace
}  // namespace verdany
