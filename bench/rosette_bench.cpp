#include <benchmark/benchmark.h>

#include <map>

#include "core/growth_model.h"
#include "core/species.h"

namespace verdany {
namespace {

const Rosette& params() {
    static const Rosette r = *Species::yucca().rosette();
    return r;
}

// One yucca grown by its habit alone from planting, kept at every age a benchmark asks for. Without
// the daily cycle's consolidation its bare rings pile up, and it throws a sucker every 160 to 220
// cycles, so old plants hold several rosettes over long trunks.
const GrowthModel& yuccaAt(int64_t age) {
    static std::map<int64_t, GrowthModel> grown;
    static GrowthModel m(Species::yucca(), Point{1280, 40}, 42, 1.0);
    if (auto found = grown.find(age); found != grown.end()) return found->second;
    while (m.cycle < age) {
        ++m.cycle;
        m.rosetteGrow(params());
    }
    return grown.emplace(age, GrowthModel::copying(m)).first->second;
}

void count(benchmark::State& state, const GrowthModel& m) {
    int64_t segments = 0, rings = 0, rosettes = 0;
    for (const Node& n : m.nodes) {
        if (n.removed) continue;
        if (n.yuccaLeaf)
            ++segments;
        else
            ++rings;
        if (n.tip) ++rosettes;
    }
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["rings"] = static_cast<double>(rings);
    state.counters["rosettes"] = static_cast<double>(rosettes);
    state.counters["perSegment"] =
        benchmark::Counter(static_cast<double>(segments),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The leaf layout with its obstacle avoidance: its cost follows the living leaves and what stands
// near them, not the plant's age.
void BM_RosetteShape(benchmark::State& state) {
    GrowthModel m = GrowthModel::copying(yuccaAt(state.range(0)));
    for (auto _ : state) {
        m.rosetteShape(params());
        benchmark::DoNotOptimize(m.nodes.data());
    }
    count(state, m);
}
BENCHMARK(BM_RosetteShape)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

// One whole cycle of the habit at that age; the plant grows on from iteration to iteration.
void BM_RosetteGrow(benchmark::State& state) {
    GrowthModel m = GrowthModel::copying(yuccaAt(state.range(0)));
    for (auto _ : state) {
        ++m.cycle;
        m.rosetteGrow(params());
    }
    count(state, m);
}
BENCHMARK(BM_RosetteGrow)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
