#include <benchmark/benchmark.h>

#include "bench_models.h"
#include "core/growth_model.h"

namespace verdany {
namespace {

const GrowthModel& model() {
    static const GrowthModel m = bench::grownModel(5000, Point{600, 40});
    return m;
}

void BM_EncodeModel(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(model().encode());
    state.counters["nodes"] = static_cast<double>(model().nodes.size());
}
BENCHMARK(BM_EncodeModel)->Unit(benchmark::kMillisecond);

void BM_DecodeModel(benchmark::State& state) {
    const nlohmann::json stored = model().encode();
    for (auto _ : state) benchmark::DoNotOptimize(GrowthModel::decode(stored));
}
BENCHMARK(BM_DecodeModel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
