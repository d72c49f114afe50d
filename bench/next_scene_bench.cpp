#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "desktop/next_scene.h"
#include "desktop/passage.h"
#include "desktop/plant_growth.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/photo_kit.h"
#include "render/plant3d_mesh.h"
#include "render/scene_builder.h"
#include "render/texture_files.h"

namespace verdany {
namespace {

// The desktop the plants grow on, and the age at which the cycles are measured.
constexpr Size kScreen{1920, 1080};
constexpr int64_t kCycles = 40;
// Cycles measured in one run, each after the plant grew one more.
constexpr int64_t kMeasured = 10;

// A broadleaf grown `kCycles` cycles under automatic care with the work queue's state after its last
// scene: the plant as the desktop holds it when the measured cycles begin.
const PlantGrowth& grownPlant() {
    static const PlantGrowth* kept = [] {
        setTextureDir(VERDANY_TEXTURE_DIR);
        GrowthModel model(Species::latifoglia(), {960, 170}, 2024, 1);
        model.care.automatic = true;
        LightField light(kScreen, 8);
        for (int64_t c = 0; c < kCycles; ++c) model.step(light);
        auto* g = new PlantGrowth{std::move(model), std::move(light), nullptr, nullptr, nullptr, nullptr};
        nextScene(*g, Passage::reset(), nullptr, false);
        return g;
    }();
    return *kept;
}

PlantGrowth copyOf(const PlantGrowth& g) {
    return {GrowthModel::copying(g.model), g.light, g.drawn, g.prevDrawn, g.drawn3, g.prevDrawn3};
}

// What a growth cycle asks of the work queue for one plant: its next scene after a cycle of growth, the
// growth itself left out of the time; with the 3D mesh, as when plants are drawn in 3D, or without, as on
// a flat desktop.
void nextSceneEachCycle(benchmark::State& state, SolidMesh solidMesh) {
    PlantGrowth growth = copyOf(grownPlant());
    const MeshDetail detail{.ringPxPerPt = 1};
    int64_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        growth.model.step(growth.light);
        state.ResumeTiming();
        NextScene next = nextScene(growth, Passage::cycle(1), nullptr, false, detail,
                                   DrawStateTunables{}.depthShade, solidMesh);
        benchmark::DoNotOptimize(next.scene.wood.data());
        nodes = growth.model.alive();
    }
    state.counters["nodes"] = double(nodes);
}
void BM_NextSceneEachCycle(benchmark::State& state) {
    nextSceneEachCycle(state, SolidMesh::made);
}
void BM_NextSceneEachCycleFlat(benchmark::State& state) {
    nextSceneEachCycle(state, SolidMesh::none);
}
BENCHMARK(BM_NextSceneEachCycle)->Iterations(kMeasured)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextSceneEachCycleFlat)->Iterations(kMeasured)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The parts of one next scene apart, on the plant a cycle older than it was drawn.
struct Parts {
    Parts() : growth(copyOf(grownPlant())) { growth.model.step(growth.light); }
    PlantGrowth growth;
};

void BM_NextScenePartDrawnModel(benchmark::State& state) {
    const Parts p;
    for (auto _ : state) benchmark::DoNotOptimize(drawnModel(p.growth.model).nodes.size());
}
void BM_NextScenePartDrawState(benchmark::State& state) {
    const Parts p;
    const GrowthModel view = drawnModel(p.growth.model);
    for (auto _ : state) benchmark::DoNotOptimize(makeDrawState(view, p.growth.light).get());
}
void BM_NextScenePartBuildScene(benchmark::State& state) {
    const Parts p;
    const auto next = makeDrawState(drawnModel(p.growth.model), p.growth.light);
    for (auto _ : state) benchmark::DoNotOptimize(buildScene(p.growth.drawn.get(), *next).wood.data());
}
void BM_NextScenePartMesh(benchmark::State& state) {
    const Parts p;
    const MeshDetail detail{.ringPxPerPt = 1};
    const Plant3DPast* from = p.growth.drawn3 ? &*p.growth.drawn3 : nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Plant3DMesh(p.growth.model, &p.growth.light, from, false, detail).leaves.data());
}
// What a cycle hours after the last pays first for the end states that scene gave up: the flat state and
// the 3D past made again from the model and light they were made of.
void BM_RestoreEnds(benchmark::State& state) {
    PlantGrowth growth = copyOf(grownPlant());
    const MeshDetail detail{.ringPxPerPt = 1};
    growth.model.step(growth.light);
    nextScene(growth, Passage::cycle(8 * 3600), nullptr, false, detail);
    const std::shared_ptr<const EndSources> ends = growth.ends;
    for (auto _ : state) {
        growth.ends = ends;
        restoreEnds(growth);
        benchmark::DoNotOptimize(growth.drawn.get());
    }
}
BENCHMARK(BM_RestoreEnds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextScenePartDrawnModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextScenePartDrawState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextScenePartBuildScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextScenePartMesh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
