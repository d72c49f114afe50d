#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "core/cycle_stats.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/supports.h"

namespace verdany {
namespace {

// A full screen of 2560 x 1440 pt less the menu bar, with a column of icons on the right and a few
// on the left, and the ivy's pot in the middle of the bottom.
const Rect kArea{0, 0, 2560, 1415};
constexpr Point kBase{1280, 60};

std::shared_ptr<const Supports> supports() {
    std::vector<Rect> icons;
    for (int i = 0; i < 24; ++i)
        icons.push_back(Rect{2460.0 - (i / 8) * 90.0, 1300.0 - (i % 8) * 90.0, 64, 64});
    for (int i = 0; i < 4; ++i) icons.push_back(Rect{1120.0 + i * 90.0, 40, 64, 64});
    return std::make_shared<const Supports>(kArea, std::move(icons));
}

LightField& light() {
    static LightField field(Size{kArea.width, kArea.height + 25}, 8);
    return field;
}

// An ivy grown by its own habit for `cycles` cycles, kept for every benchmark that asks for that age.
const GrowthModel& grown(int64_t cycles) {
    static std::map<int64_t, GrowthModel> models;
    auto at = models.find(cycles);
    if (at == models.end()) {
        GrowthModel m(Species::edera(), kBase, 42, 1.0);
        m.supports = supports();
        m.potSize = Size{68, 52};
        m.care.automatic = true;
        const GrowthHabit habit = m.species.habit;
        for (int64_t c = 0; c < cycles; ++c) {
            ++m.cycle;
            CycleStats stats;
            habit.grow(m, std::ssize(m.nodes), light(), stats);
        }
        at = models.emplace(cycles, std::move(m)).first;
    }
    return at->second;
}

// One growth pass of an ivy of a given age (in cycles), on a fresh copy each time.
void BM_IvyGrowthPass(benchmark::State& state) {
    const GrowthModel& source = grown(state.range(0));
    const Ivy params;
    for (auto _ : state) {
        state.PauseTiming();
        GrowthModel m = GrowthModel::copying(source);
        m.supports = source.supports;
        m.potSize = source.potSize;
        ++m.cycle;
        state.ResumeTiming();
        m.ivyGrow(params, light());
        benchmark::DoNotOptimize(m.nodes.size());
    }
    state.counters["nodes"] = static_cast<double>(source.nodes.size());
}
BENCHMARK(BM_IvyGrowthPass)->Arg(50)->Arg(200)->Arg(600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace verdany
