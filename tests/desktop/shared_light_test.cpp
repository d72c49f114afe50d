// The light shared between plants: the quota's crowding, the shade and room of the others, and the
// measures of one model (leaf coverage, space grid) at the edges of their grids.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/light_field.h"
#include "core/supports.h"
#include "desktop/light_measures.h"
#include "desktop/plant_fixtures.h"
#include "desktop/shared_light.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

// A node from `start` to `pos` whose leaves stay on until `leafUntil`.
Node segment(Point start, Point pos, int64_t leafUntil = 100) {
    Node n;
    n.start = start;
    n.pos = pos;
    // modelWith() sets cycle 10, so the default of 100 keeps the leaves on; the coverage rows pass
    // 9 and 10 to test the limit.
    n.leafUntil = leafUntil;
    return n;
}

// A model at `base` holding exactly `nodes`, in cycle 10.
GrowthModel modelWith(Point base, std::vector<Node> nodes) {
    GrowthModel m = test::broadleaf(base);
    m.nodes = std::move(nodes);
    m.cycle = 10;
    return m;
}

class SharedLightTest : public ::testing::Test {
protected:
    // A plant on a 400 × 300 field of 8-point cells holding one upright branch at `x`.
    std::shared_ptr<Plant> plantAt(double x) {
        // Numbers run from 1 and name the folder too, so the plants of one test do not share a
        // directory.
        const auto number = ++made_;
        auto plant = test::plantIn(dir_ / ("p" + std::to_string(number)), number);
        // The second segment leans 20 points to the right, so a plant at 100 ends at (120, 160).
        plant->growth.model =
            modelWith({x, 40}, {segment({x, 40}, {x, 100}), segment({x, 100}, {x + 20, 160})});
        return plant;
    }

    static std::vector<double> ownShadow(Plant& plant) {
        // The cast goes to a copy, so the plant's own field is left as it was and the result can
        // serve as the expected value after share() has run.
        LightField copy = plant.growth.light;
        plant.growth.model.castShadow(copy, std::nullopt, false);
        return copy.shadow;
    }

    test::TempDir dir_;
    int64_t made_ = 0;
};

// The coverage is this plant's part of the total, both as fractions of the screen band. A crowding
// of 1 lets the plant grow freely and 0 is the most crowded.
struct QuotaCase {
    const char* name;
    double coverage;
    double total;
    double quota;
    int64_t plants;
    double crowding;
};

TEST(QuotaCrowding, FollowsTheAllowanceThatTheOthersLeave) {
    // The rows fit an allowance that is the larger of quota / plants and quota - (total -
    // coverage). Crowding then falls in a line from 1 at 0.8 of the allowance to 0 at 1.2. The
    // large plant has max(0.25, 0.5 - 0.1) = 0.4 and covers 0.5, a ratio of 1.25, hence 0. In the
    // last row the others leave 0.6 - 0.8, below zero, so the equal share of 0.2 holds and 0.1 is
    // half of it, hence 1.
    const QuotaCase cases[] = {
        {"no quota never crowds", 0.9, 0.9, 0, 1, 1},
        {"a negative quota is no quota", 0.9, 0.9, -0.3, 2, 1},
        // Two plants under 0.5 covering 0.1 and 0.5: allowances 0.25 and 0.4.
        {"small plant keeps the equal share", 0.1, 0.6, 0.5, 2, 1},
        {"large plant over 1.2 of its allowance", 0.5, 0.6, 0.5, 2, 0},
        {"at 0.8 of the allowance still free", 0.32, 0.32, 0.4, 1, 1},
        {"half way along the line", 0.4, 0.4, 0.4, 1, 0.5},
        {"the others leave less than an equal share", 0.1, 0.9, 0.6, 3, 1},
    };
    for (const QuotaCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(quotaCrowding(c.coverage, c.total, c.quota, c.plants), c.crowding, 1e-12);
    }
}

TEST_F(SharedLightTest, OnePlantOrNoneGrowsAloneWithoutAShadowCast) {
    auto plant = plantAt(100);
    LightField& light = plant->growth.light;
    // Leftovers as if from a time with neighbours: share() must clear both grids and put the
    // crowding back to 1, or a plant left alone would stay shaded.
    light.foreign.assign(light.shadow.size(), 0.3);
    light.crowd.assign(light.shadow.size(), 0.4);
    // A marker value: a cast would overwrite the sevens, so finding them intact shows that none
    // was made.
    light.shadow.assign(light.shadow.size(), 7);
    plant->growth.model.crowding = 0.2;
    std::vector<std::shared_ptr<Plant>> plants{plant};
    SharedLight::share(plants, {400, 300}, 0, {});
    EXPECT_TRUE(light.foreign.empty());
    EXPECT_TRUE(light.crowd.empty());
    EXPECT_EQ(plant->growth.model.crowding, 1);
    EXPECT_EQ(light.shadow, std::vector<double>(light.shadow.size(), 7)) << "no shadow is cast alone";
    // An empty list must simply return; there is no plant to look at afterwards.
    SharedLight::share({}, {400, 300}, 0, {});
}

TEST_F(SharedLightTest, TwoPlantsShadeAndCrowdEachOther) {
    auto left = plantAt(100);
    auto right = plantAt(180);
    const std::vector<double> leftShadow = ownShadow(*left);
    const std::vector<double> rightShadow = ownShadow(*right);
    std::vector<std::shared_ptr<Plant>> plants{left, right};
    SharedLight::share(plants, {400, 300}, 0, {});

    ASSERT_EQ(left->growth.light.foreign.size(), rightShadow.size());
    double shade = 0;
    for (size_t i = 0; i < rightShadow.size(); ++i) {
        // Foreign shade is the other plant's shadow times the default weight of 0.5, cell by cell,
        // which relies on both fields having the same grid.
        EXPECT_DOUBLE_EQ(left->growth.light.foreign[i], rightShadow[i] * 0.5);
        EXPECT_DOUBLE_EQ(right->growth.light.foreign[i], leftShadow[i] * 0.5);
        shade += rightShadow[i];
    }
    // Without this the comparisons above would also pass on two grids full of zeros.
    EXPECT_GT(shade, 0) << "the other plant casts a shadow";
    // Room is handed over unweighted, unlike shade: the grid equals the other plant's spaceGrid()
    // as it stands.
    EXPECT_EQ(left->growth.light.crowd, spaceGrid(right->growth.model, right->growth.light));
    EXPECT_EQ(right->growth.light.crowd, spaceGrid(left->growth.model, left->growth.light));
    EXPECT_EQ(left->growth.light.shadow, leftShadow) << "each keeps its own shadow";
    EXPECT_EQ(left->growth.model.crowding, 1) << "no quota, no crowding";
}

TEST_F(SharedLightTest, ThreePlantsAddTheOthersShadeAndTakeTheirLargestRoom) {
    std::vector<std::shared_ptr<Plant>> plants{plantAt(60), plantAt(140), plantAt(220)};
    std::vector<std::vector<double>> shadows;
    std::vector<std::vector<double>> spaces;
    // Shadows and space grids are taken before share() runs, so the expected values do not depend
    // on what it writes.
    for (const auto& p : plants) {
        shadows.push_back(ownShadow(*p));
        spaces.push_back(spaceGrid(p->growth.model, p->growth.light));
    }
    // Only foreignShade is named, so foreignSpace keeps its default of 0.6, which the end of the
    // loop checks.
    SharedLight::share(plants, {400, 300}, 0, {.light = {.foreignShade = 0.25}});
    for (size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const LightField& light = plants[j]->growth.light;
        for (size_t i = 0; i < light.foreign.size(); ++i) {
            double sum = 0;
            double most = 0;
            for (size_t k = 0; k < 3; ++k) {
                // A plant is left out of its own sums. Shade from the other two adds up, while
                // room takes the larger mark, so two neighbours beside the same cell do not count
                // double.
                if (k == j) continue;
                sum += shadows[k][i];
                most = std::max(most, spaces[k][i]);
            }
            // ASSERT stops at the first wrong cell instead of printing a failure for the rest of
            // the grid.
            ASSERT_DOUBLE_EQ(light.foreign[i], sum * 0.25);
            ASSERT_EQ(light.crowd[i], most);
        }
        EXPECT_EQ(light.tunables.foreignShade, 0.25) << "the light field weighs what it was handed";
        EXPECT_EQ(light.tunables.foreignSpace, 0.6);
    }
}

TEST_F(SharedLightTest, TheQuotaCrowdsTheLargerPlantAndNoSpaceWeightLeavesNoRoomGrid) {
    // A wide plant with a leafy end in many 32-point squares, and a small one with a single end.
    auto wide = plantAt(20);
    std::vector<Node> nodes;
    // The ends lie at x = 36, 68, ... 324, one in each of ten neighbouring 32-point squares.
    for (int i = 0; i < 10; ++i) nodes.push_back(segment({20.0 + 32 * i, 50}, {36.0 + 32 * i, 60}));
    wide->growth.model = modelWith({20, 40}, nodes);
    auto small = plantAt(300);
    std::vector<std::shared_ptr<Plant>> plants{wide, small};
    SharedLight::share(plants, {400, 300}, 0, {.light = {.foreignSpace = 0}, .quota = 0.1});

    // The band holds 12 × 8 = 96 squares. The wide plant covers 10 and the small one 2, about
    // 0.104 and 0.021. Under a quota of 0.1 the wide plant may have 0.1 - 0.021 = 0.079 and is
    // over 1.2 times that, so its crowding is 0; the small one keeps the equal share of 0.05 and
    // stays at 1.
    const double wideCover = leafCoverage(wide->growth.model, {400, 300}, 0);
    const double smallCover = leafCoverage(small->growth.model, {400, 300}, 0);
    EXPECT_EQ(wide->growth.model.crowding, quotaCrowding(wideCover, wideCover + smallCover, 0.1, 2));
    EXPECT_EQ(small->growth.model.crowding, quotaCrowding(smallCover, wideCover + smallCover, 0.1, 2));
    EXPECT_LT(wide->growth.model.crowding, 1);
    EXPECT_EQ(small->growth.model.crowding, 1);
    // With a foreignSpace weight of 0 the room grids are left empty rather than filled with values
    // that would count for nothing.
    EXPECT_TRUE(wide->growth.light.crowd.empty());
    EXPECT_TRUE(small->growth.light.crowd.empty());
}

TEST_F(SharedLightTest, ApplyLightsThePlantFromItsSurroundings) {
    struct SunCase {
        const char* sun;
        bool hasSun;
    };
    for (const SunCase& c : {SunCase{"none", false}, SunCase{"above", true}, SunCase{"luna", true}}) {
        SCOPED_TRACE(c.sun);
        auto plant = plantAt(100);
        const SharedLight::Inputs inputs{.screen = {400, 300},
                                         .icons = {Rect{200, 150, 80, 100}},
                                         .iconLight = 0.1,
                                         .top = 20,
                                         .sun = c.sun};
        SharedLight::apply(*plant, inputs);
        const LightField& light = plant->growth.light;
        ASSERT_EQ(light.sun.has_value(), c.hasSun);
        if (c.hasSun) {
            // The sun stands over the plant's base at x = 100, 60 points below the top bar: 300 -
            // 20 - 60 = 220.
            EXPECT_EQ(*light.sun, (Point{100, 300 - 20 - 60}));
        }
        ASSERT_TRUE(plant->growth.model.supports);
        // Supports end at the top bar, hence a height of 300 - 20 = 280.
        EXPECT_EQ(*plant->growth.model.supports, Supports(Rect{0, 0, 400, 280}, inputs.icons));
        // (240, 200) is the middle of the icon and (100, 200) is clear of it at the same height,
        // so height cannot explain the difference.
        EXPECT_LT(light.ambient[*light.index({240, 200})], light.ambient[*light.index({100, 200})])
            << "an icon shades what lies under it";
        // ownShadow() casts onto a copy that already holds the shadow, so equality also asks that
        // a cast replace the old values and not add to them.
        EXPECT_EQ(light.shadow, ownShadow(*plant));
    }
}

TEST_F(SharedLightTest, RefreshCompletesTheFarGridThatShareLeavesAsItWas) {
    auto a = plantAt(100);
    auto b = plantAt(180);
    std::vector<std::shared_ptr<Plant>> plants{a, b};
    // The -1 fill shows whether far[0] was written: share() must leave it and refresh() must
    // replace it.
    a->growth.light.far[0].assign(a->growth.light.far[0].size(), -1);
    SharedLight::share(plants, {400, 300}, 0, {});
    EXPECT_EQ(a->growth.light.far[0], std::vector<double>(a->growth.light.far[0].size(), -1));
    SharedLight::refresh(plants, {400, 300}, 0, {});
    LightField expected = a->growth.light;
    a->growth.model.castShadow(expected, std::nullopt, true);
    EXPECT_EQ(a->growth.light.far[0], expected.far[0]);
    // The expected field was copied after the refresh, so an untouched -1 could pass the
    // comparison above; this line rules that out.
    EXPECT_NE(a->growth.light.far[0], std::vector<double>(a->growth.light.far[0].size(), -1));
}

TEST(LeafCoverage, CountsEachLeafySquareOnceWithinTheBand) {
    const Point base{100, 40};
    struct CoverCase {
        const char* name;
        std::vector<Node> nodes;
        Size screen;
        double top;
        double cover;  // in squares of the band
    };
    Node removed = segment(base, {110, 50});
    removed.removed = true;
    // At -1 and 39 the offset is -1/32 of a square, which cutting toward zero would put in column
    // or row 0. The top bar row has its end at (330 - 40) / 32, row 9, inside a band of ten rows
    // but outside the eight that a bar of 40 leaves.
    const CoverCase cases[] = {
        {"two ends in one square count once",
         {segment(base, {110, 50}), segment(base, {120, 60})},
         {320, 360},
         0,
         1},
        {"a leafless node does not count", {segment(base, {110, 50}, 9)}, {320, 360}, 0, 0},
        {"a node leafy until this cycle counts", {segment(base, {110, 50}, 10)}, {320, 360}, 0, 1},
        {"a removed node does not count", {removed}, {320, 360}, 0, 0},
        {"just left of the screen is outside", {segment(base, {-1, 50})}, {320, 360}, 0, 0},
        {"just below the base is outside", {segment(base, {110, 39})}, {320, 360}, 0, 0},
        {"at the right edge is outside", {segment(base, {320, 50})}, {320, 360}, 0, 0},
        {"in the last square is inside", {segment(base, {319, 50})}, {320, 360}, 0, 1},
        {"under the top bar is outside", {segment(base, {110, 330})}, {320, 360}, 40, 0},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GrowthModel m = modelWith(base, c.nodes);
        // Counts whole squares only, from the base at 40 up to the top bar: 320 × 360 gives 10 ×
        // 10 = 100, so one leafy square is 0.01, and a bar of 40 leaves 10 × 8 = 80.
        const double squares =
            std::trunc(c.screen.width / 32) * std::trunc((c.screen.height - c.top - 40) / 32);
        EXPECT_DOUBLE_EQ(leafCoverage(m, c.screen, c.top), c.cover / squares);
    }
    const GrowthModel m = modelWith(base, {segment(base, {110, 50})});
    // Both screens hold no whole square, 31 points being less than 32 in one direction, so the
    // answer must be 0 and not a division by zero.
    EXPECT_EQ(leafCoverage(m, {31, 360}, 0), 0) << "a screen narrower than a square";
    EXPECT_EQ(leafCoverage(m, {320, 71}, 0), 0) << "a base less than a square below the top";
}

TEST(SpaceGrid, MarksTakenCellsAndTheirNeighboursOnly) {
    const LightField field({80, 80}, 8);  // 10 × 10 cells
    // Cells are stored row by row starting at the bottom, so (2, 4) is index 42.
    auto at = [&](const std::vector<double>& g, int64_t col, int64_t row) {
        return g[static_cast<size_t>(col + field.cols * row)];
    };
    // A short internode marks the cells of both its ends.
    const std::vector<double> grid = spaceGrid(modelWith({0, 0}, {segment({20, 20}, {26, 20})}), field);
    // 20 / 8 falls in cell 2 and 26 / 8 in cell 3, both in row 2. Taken cells hold 1, the eight
    // around them 0.5 unless taken themselves, and the rest 0.
    EXPECT_EQ(at(grid, 2, 2), 1);
    EXPECT_EQ(at(grid, 3, 2), 1);
    EXPECT_EQ(at(grid, 4, 2), 0.5) << "beside a taken cell";
    EXPECT_EQ(at(grid, 1, 1), 0.5) << "diagonally beside one";
    EXPECT_EQ(at(grid, 5, 2), 0) << "two cells away";
    EXPECT_EQ(at(grid, 2, 4), 0);

    // A long internode is walked at half-cell steps, leaving no gap.
    const std::vector<double> line = spaceGrid(modelWith({0, 0}, {segment({4, 44}, {76, 44})}), field);
    // The line runs from column 0 to column 9 (76 / 8 = 9.5) in row 5; marking only its ends would
    // leave the middle columns at 0.
    for (int64_t col = 0; col < 10; ++col) EXPECT_EQ(at(line, col, 5), 1) << col;

    // Points just left of or below the grid fall outside it, not into column or row 0.
    const std::vector<double> outside =
        spaceGrid(modelWith({0, 0}, {segment({-1, 30}, {-1, 34}), segment({30, -1}, {34, -1})}), field);
    EXPECT_EQ(at(outside, 0, 3), 0);
    EXPECT_EQ(at(outside, 3, 0), 0);
    // No half marks either: a point off the grid does not touch the cells along the edge.
    EXPECT_EQ(std::count(outside.begin(), outside.end(), 0.0), 100);

    // The same internode that marked cells above; once removed it takes no room.
    Node removed = segment({20, 20}, {26, 20});
    removed.removed = true;
    const std::vector<double> none = spaceGrid(modelWith({0, 0}, {removed}), field);
    EXPECT_EQ(std::count(none.begin(), none.end(), 0.0), 100);
}

}  // namespace
}  // namespace verdany
