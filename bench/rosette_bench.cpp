#include <benchmark/benchmark.h>

#include <map>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"

namespace verdany {
namespace {

const Rosette& params() {
    static const Rosette r = *Species::yucca().rosette();
    return r;
}

// A yucca grown day by day in an open window under automatic care, kept at every age asked for.
const GrowthModel& grownDays(int64_t days) {
    static std::map<int64_t, GrowthModel> kept;
    static GrowthModel m(Species::yucca(), Point{600, 40}, 2024, 1.0);
    static LightField light(Size{1200, 900}, 8);
    m.care.automatic = true;
    if (auto found = kept.find(days); found != kept.end()) return found->second;
    while (m.days < days) m.step(light);
    return kept.emplace(days, GrowthModel::copying(m)).first->second;
}

// A yucca grown by its habit alone, without the daily cycle's consolidation: its bare rings pile up
// along ever longer trunks, and with a sucker every 160 to 220 cycles the old plant holds several
// rosettes among the trunks of the others. The hardest case for the obstacle avoidance.
const GrowthModel& grownCycles(int64_t cycles) {
    static std::map<int64_t, GrowthModel> kept;
    static GrowthModel m(Species::yucca(), Point{1280, 40}, 42, 1.0);
    if (auto found = kept.find(cycles); found != kept.end()) return found->second;
    while (m.cycle < cycles) {
        ++m.cycle;
        m.rosetteGrow(params());
    }
    return kept.emplace(cycles, GrowthModel::copying(m)).first->second;
}

// The leaf layout with its obstacle avoidance. Its cost follows the living leaves and what stands
// near them, not the plant's age: `perSegment` is the time per living leaf segment.
void layout(benchmark::State& state, const GrowthModel& plant) {
    GrowthModel m = GrowthModel::copying(plant);
    for (auto _ : state) {
        m.rosetteShape(params());
        benchmark::DoNotOptimize(m.nodes.size());
    }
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

void BM_RosetteShape(benchmark::State& state) {
    layout(state, grownDays(state.range(0)));
}
BENCHMARK(BM_RosetteShape)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RosetteShapeUnconsolidated(benchmark::State& state) {
    layout(state, grownCycles(state.range(0)));
}
BENCHMARK(BM_RosetteShapeUnconsolidated)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
