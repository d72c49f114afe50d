// What a history record costs the history queue: the skip test of an unchanged model (encoding and
// SHA-256) and a written delta record, for plants of a few sizes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "bench_models.h"
#include "desktop/plant_history.h"

namespace verdany {
namespace {

std::filesystem::path freshFolder() {
    static std::mt19937_64 names{std::random_device{}()};
    auto folder = std::filesystem::temp_directory_path() / ("verdany-bench-" + std::to_string(names()));
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_SkippedRecord(benchmark::State& state) {
    const auto folder = freshFolder();
    GrowthModel model = bench::grownModel(state.range(0), {400, 100});
    PlantHistory history(folder);
    history.append(HistoryKind::cycle, model, "medio", std::nullopt);
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.append(HistoryKind::cycle, model, "medio", std::nullopt));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SkippedRecord)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_WrittenRecord(benchmark::State& state) {
    const auto folder = freshFolder();
    GrowthModel model = bench::grownModel(state.range(0), {400, 100});
    PlantHistory history(folder);
    for (auto _ : state) {
        ++model.cycle;
        benchmark::DoNotOptimize(history.append(HistoryKind::cycle, model, "medio", std::nullopt));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WrittenRecord)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
