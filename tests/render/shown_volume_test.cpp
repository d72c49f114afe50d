#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <numeric>
#include <string>

#include "core/species.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/mesh_fixtures.h"
#include "render/plant3d_mesh.h"
#include "render/rosette_fixture.h"
#include "render/shown_volume.h"

namespace verdany::test {
namespace {

constexpr Rect kScreen{0, 0, 1920, 1080};

TEST(ShownVolume, ReachesAsFarAsAScreenWideTurnCanBringIntoView) {
    const ShownVolume v = ShownVolume::around(kScreen, {200, 20});
    // Widened by the larger side; across and deep by the farthest screen edge from the base, plus that.
    EXPECT_EQ(v.lo.x, 200 - 3640);
    EXPECT_EQ(v.hi.x, 200 + 3640);
    EXPECT_EQ(v.lo.y, -1920);
    EXPECT_EQ(v.hi.y, 1080 + 1920);
    EXPECT_EQ(v.lo.z, -3640);
    EXPECT_EQ(v.hi.z, 3640);
}

TEST(ShownVolume, TellsTheStretchOfASegmentInsideIt) {
    const ShownVolume v{{0, 0, 0}, {10, 10, 10}};
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::string what;
        Vec3 a, b;
        double from, to;
    } rows[] = {
        {"wholly inside", {1, 1, 1}, {9, 9, 9}, 0, 1},
        {"leaving across one face", {5, 5, 5}, {15, 5, 5}, 0, 0.5},
        {"entering across one face", {-10, 5, 5}, {10, 5, 5}, 0.5, 1},
        {"passing through", {-10, 5, 5}, {20, 5, 5}, 1.0 / 3, 2.0 / 3},
        {"beside it", {20, 5, 5}, {30, 5, 5}, 1, 1},
        {"level with it but outside", {1, 20, 1}, {9, 20, 9}, 1, 1},
        {"missing a corner", {-5, 8, 5}, {8, 21, 5}, 1, 1},
        {"from a point at infinity", {inf, 5, 5}, {5, 5, 5}, 1, 1},
        {"from no number", {nan, 5, 5}, {5, 5, 5}, 1, 1},
    };
    for (const auto& row : rows) {
        const auto [from, to] = v.span(row.a, row.b);
        EXPECT_NEAR(from, row.from, 1e-12) << row.what;
        EXPECT_NEAR(to, row.to, 1e-12) << row.what;
    }
}

// A plant of `species` as the tests grow it: a rosette for a rosette species.
GrowthModel plantOf(const Species& species) {
    return species.rosette() ? rosettePlant(6) : grownPlant(species, 60);
}

size_t axisSamples(const DrawState& state) {
    return std::accumulate(state.axes.begin(), state.axes.end(), size_t(0),
                           [](size_t n, const AxisSamples& axis) { return n + axis.pts.size(); });
}

// However large the model says a plant is, what is built for the screen is about what its ordinary size
// asks: far outside the screen wood goes straight, and near it only the screen's own stretch is cut.
TEST(APlantOfAnySize, IsBuiltNoFinerThanTheScreenCanShow) {
    const struct {
        std::string what;
        double scale;
    } sizes[] = {{"a thousand times", 1e3}, {"a trillion times", 1e12}, {"as far as numbers go", 1e300}};
    const LightField light(Size{kScreen.width, kScreen.height}, 8);
    for (const Species& species : Species::presets()) {
        const GrowthModel ordinary = plantOf(species);
        const Plant3DMesh plain(ordinary, nullptr, nullptr, false, plainKit(2), {.screen = kScreen});
        const size_t plainAxes =
            axisSamples(*makeDrawState(drawnModel(ordinary), light, plainKit(2), {.screen = kScreen}));
        for (const auto& size : sizes) {
            GrowthModel huge = GrowthModel::copying(ordinary);
            huge.setScale(size.scale);
            const Plant3DMesh mesh(huge, nullptr, nullptr, false, plainKit(2), {.screen = kScreen});
            EXPECT_LE(mesh.woodVertices.size(), 4 * plain.woodVertices.size() + 20000)
                << species.id << ", " << size.what;
            EXPECT_LE(mesh.woodIndices.size(), 4 * plain.woodIndices.size() + 60000)
                << species.id << ", " << size.what;
            EXPECT_LE(mesh.leaves.size(), plain.leaves.size() + 16) << species.id << ", " << size.what;
            const auto state = makeDrawState(drawnModel(huge), light, plainKit(2), {.screen = kScreen});
            EXPECT_LE(axisSamples(*state), 4 * plainAxes + 4000) << species.id << ", " << size.what;
        }
    }
}

// On screen the building is what it always was: only what lies beyond the shown volume changes.
TEST(APlantOfAnySize, OnScreenIsBuiltAsBefore) {
    const LightField light(Size{kScreen.width, kScreen.height}, 8);
    for (const Species& species : Species::presets()) {
        const GrowthModel m = plantOf(species);
        const Plant3DMesh bounded(m, nullptr, nullptr, false, plainKit(2), {.screen = kScreen});
        const Plant3DMesh free(m, nullptr, nullptr, false, plainKit(2));
        EXPECT_EQ(bounded.woodVertices.size(), free.woodVertices.size()) << species.id;
        EXPECT_EQ(bounded.woodIndices, free.woodIndices) << species.id;
        EXPECT_EQ(bounded.leaves.size(), free.leaves.size()) << species.id;
        const auto boundedState = makeDrawState(drawnModel(m), light, plainKit(2), {.screen = kScreen});
        const auto freeState = makeDrawState(drawnModel(m), light, plainKit(2));
        EXPECT_EQ(axisSamples(*boundedState), axisSamples(*freeState)) << species.id;
    }
}

}  // namespace
}  // namespace verdany::test
