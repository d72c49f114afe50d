// A model's copy, as the history, the drawn model and the solid view take it, and its stored form:
// encoding to and decoding from the JSON text, for a 2,000 and a 20,000-node hand-grown broadleaf and
// for a real solid broadleaf grown a thousand days.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench_models.h"
#include "core/growth_model.h"

namespace verdany {
namespace {

const GrowthModel& model(int64_t nodes) {
    static std::map<int64_t, GrowthModel> made;
    auto found = made.find(nodes);
    if (found == made.end()) {
        GrowthModel m = nodes == bench::realBroadleaf ? GrowthModel::copying(bench::broadleafDays(1)[0])
                                                      : bench::grownModel(nodes, Point{400, 60});
        found = made.emplace(nodes, std::move(m)).first;
    }
    return found->second;
}

void label(benchmark::State& state, const GrowthModel& m) {
    const int64_t nodes = state.range(0);
    state.SetLabel(nodes == bench::realBroadleaf ? "real broadleaf" : std::to_string(nodes) + " nodes");
    state.counters["nodes"] = static_cast<double>(m.nodes.size());
}

std::string encodeText(const GrowthModel& m) {
    return m.encodedText();
}

GrowthModel decodeText(const std::string& text) {
    return GrowthModel::decodeText(text);
}

void BM_CopyModel(benchmark::State& state) {
    const GrowthModel& m = model(state.range(0));
    for (auto _ : state) {
        GrowthModel copy = GrowthModel::copying(m);
        benchmark::DoNotOptimize(copy.cycle);
    }
    label(state, m);
}
BENCHMARK(BM_CopyModel)->Arg(2000)->Arg(20000)->Arg(bench::realBroadleaf)->Unit(benchmark::kMillisecond);

// Copies kept alive as the history queue, the drawn model and the solid view keep theirs, so that each
// lands on fresh memory.
void BM_CopyModelKept(benchmark::State& state) {
    const GrowthModel& m = model(state.range(0));
    std::vector<GrowthModel> kept;
    for (auto _ : state) {
        if (kept.size() == 8) {
            state.PauseTiming();
            kept.clear();
            state.ResumeTiming();
        }
        kept.push_back(GrowthModel::copying(m));
    }
    label(state, m);
}
BENCHMARK(BM_CopyModelKept)->Arg(2000)->Arg(20000)->Arg(bench::realBroadleaf)->Unit(benchmark::kMillisecond);

void BM_EncodeModel(benchmark::State& state) {
    const GrowthModel& m = model(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = encodeText(m);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    label(state, m);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeModel)->Arg(2000)->Arg(20000)->Arg(bench::realBroadleaf)->Unit(benchmark::kMillisecond);

void BM_DecodeModel(benchmark::State& state) {
    const GrowthModel& m = model(state.range(0));
    const std::string text = encodeText(m);
    for (auto _ : state) {
        GrowthModel decoded = decodeText(text);
        benchmark::DoNotOptimize(decoded.cycle);
    }
    label(state, m);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeModel)->Arg(2000)->Arg(20000)->Arg(bench::realBroadleaf)->Unit(benchmark::kMillisecond);

// The consistency check that every decoded model and every record read from a history goes through, and
// for comparison one walk that reads a single member of every node.
void BM_CheckModel(benchmark::State& state) {
    const GrowthModel& m = model(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(m.inconsistency());
    label(state, m);
}
BENCHMARK(BM_CheckModel)->Arg(2000)->Arg(20000)->Arg(bench::realBroadleaf)->Unit(benchmark::kMicrosecond);

void BM_WalkModel(benchmark::State& state) {
    const GrowthModel& m = model(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(m.alive());
    label(state, m);
}
BENCHMARK(BM_WalkModel)->Arg(2000)->Arg(20000)->Arg(bench::realBroadleaf)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace verdany
