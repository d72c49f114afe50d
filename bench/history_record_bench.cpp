// What a history record costs the history queue in the application: the skip test of an unchanged
// model, and a written delta record of a plant that grew a cycle, for a 2,000 and a 20,000-node
// hand-grown broadleaf and for a real solid broadleaf grown a thousand days.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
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

// One full record and the 29 deltas that may follow it.
constexpr size_t kRun = HistoryWriter::fullEvery;

const std::vector<GrowthModel>& states(int64_t nodes) {
    static std::map<int64_t, std::vector<GrowthModel>> made;
    auto found = made.find(nodes);
    if (found == made.end()) found = made.emplace(nodes, bench::successiveStates(nodes, kRun)).first;
    return found->second;
}

void label(benchmark::State& state) {
    const int64_t nodes = state.range(0);
    state.SetLabel(nodes == bench::realBroadleaf ? "real broadleaf" : std::to_string(nodes) + " nodes");
}

void BM_SkippedRecord(benchmark::State& state) {
    const auto folder = freshFolder();
    const GrowthModel& model = states(state.range(0))[0];
    PlantHistory history(folder);
    history.append(HistoryKind::cycle, model, "medio", std::nullopt);
    for (auto _ : state) {
        if (history.append(HistoryKind::cycle, model, "medio", std::nullopt).written)
            state.SkipWithError("the unchanged model was written");
    }
    label(state);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SkippedRecord)->Arg(2000)->Arg(20000)->Arg(bench::realBroadleaf)->Unit(benchmark::kMillisecond);

// Each iteration records the next state as a delta; the history starts over before a full record is due.
void BM_WrittenRecord(benchmark::State& state) {
    const std::vector<GrowthModel>& models = states(state.range(0));
    auto folder = freshFolder();
    auto history = std::make_unique<PlantHistory>(folder);
    history->append(HistoryKind::start, models[0], "medio", std::nullopt);
    size_t next = 1;
    for (auto _ : state) {
        if (next == models.size()) {
            state.PauseTiming();
            history.reset();
            std::filesystem::remove_all(folder);
            folder = freshFolder();
            history = std::make_unique<PlantHistory>(folder);
            history->append(HistoryKind::start, models[0], "medio", std::nullopt);
            next = 1;
            state.ResumeTiming();
        }
        const PlantHistory::Appended appended =
            history->append(HistoryKind::cycle, models[next], "medio", std::nullopt);
        if (!appended.written || !appended.written->delta) state.SkipWithError("expected a delta record");
        ++next;
    }
    label(state);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WrittenRecord)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrittenRecord)->Arg(bench::realBroadleaf)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace verdany
