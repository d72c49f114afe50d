/*
 * Times casting a plant's shadow into a light field, working out its crowding and 3D shade, and
 * filling a field's ambient light. The benchmarks that need a plant share one model, built on
 * first use, so those that lend it a light or a sun take it back after their loop. Fields are
 * built before the timed loops and reused by every iteration.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_models.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/shade3d.h"

namespace verdany {
namespace {

// A full-screen plant window of 2560 x 1440 pt with 8 pt cells, the plant standing in its middle.
constexpr Size kScreen{2560, 1440};
constexpr Point kBase{1280, 40};

// Handed out by mutable reference because benchmarks set its stepLight and sun; anything left set
// would carry over into the next benchmark run in the process.
GrowthModel& model() {
    static GrowthModel m = bench::grownModel(5000, kBase);
    return m;
}

// Three columns of eight, y falling within a column and x from one column to the next: i = 10 is
// column 1, row 2, so x = 2370 and y = 1120.
std::vector<Rect> icons() {
    std::vector<Rect> r;
    for (int i = 0; i < 24; ++i) r.push_back(Rect{2460.0 - (i / 8) * 90.0, 1300.0 - (i % 8) * 90.0, 64, 64});
    return r;
}

void BM_CastShadow(benchmark::State& state) {
    GrowthModel& m = model();
    LightField field(kScreen, 8);
    field.sun = Point{400, 1400};
    for (auto _ : state) {
        m.castShadow(field, std::nullopt, true);
        benchmark::DoNotOptimize(field.far[0].data());
    }
    state.counters["nodes"] = static_cast<double>(m.nodes.size());
    state.counters["cells"] = static_cast<double>(field.cols * field.rows);
}
BENCHMARK(BM_CastShadow)->Unit(benchmark::kMicrosecond);

void BM_Crowding(benchmark::State& state) {
    GrowthModel& m = model();
    m.stepLight = std::make_shared<LightField>(kScreen, 8);
    for (auto _ : state) benchmark::DoNotOptimize(m.crowdingAt(m.cycle));
    m.stepLight.reset();
}
BENCHMARK(BM_Crowding)->Unit(benchmark::kMicrosecond);

// What the growth step of a crowding species spends on both every cycle.
void BM_CastShadowAndCrowding(benchmark::State& state) {
    GrowthModel& m = model();
    auto field = std::make_shared<LightField>(kScreen, 8);
    field->setAmbient(20, icons(), 0.2, LightField::edgeShade, 0);
    field->sun = Point{400, 1400};
    // The model holds the very field castShadow is given, so both calls of an iteration work with
    // one light field.
    m.stepLight = field;
    for (auto _ : state) {
        m.castShadow(*field, std::nullopt, true);
        benchmark::DoNotOptimize(m.crowdingAt(m.cycle));
    }
    m.stepLight.reset();
}
BENCHMARK(BM_CastShadowAndCrowding)->Unit(benchmark::kMicrosecond);

void BM_MakeShade3(benchmark::State& state) {
    GrowthModel& m = model();
    m.stepLight = std::make_shared<LightField>(kScreen, 8);
    m.sun = Point{400, 1400};
    for (auto _ : state) benchmark::DoNotOptimize(m.makeShade3(m.cycle));
    m.stepLight.reset();
    m.sun.reset();
}
BENCHMARK(BM_MakeShade3)->Unit(benchmark::kMicrosecond);

void BM_SetAmbient(benchmark::State& state) {
    LightField field(kScreen, 8);
    // Made once ahead of the loop, which keeps the vector's allocations out of the measured time.
    const std::vector<Rect> desk = icons();
    for (auto _ : state) {
        field.setAmbient(20, desk, 0.2, LightField::edgeShade, 0);
        benchmark::DoNotOptimize(field.ambient.data());
    }
}
BENCHMARK(BM_SetAmbient)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace verdany
