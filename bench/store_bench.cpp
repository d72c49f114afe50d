// What the history costs the history queue, for a 2,000 and a 20,000-node hand-grown broadleaf and for a
// real solid broadleaf grown a thousand days: appending a record (the rewritten snapshot included) and
// reading a history in order, each record decoded into a growth model as the time-lapse maker reads it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_models.h"
#include "core/growth_model.h"
#include "store/history_codec.h"
#include "store/history_reader.h"
#include "store/history_writer.h"
#include "store/snapshot_pieces.h"
#include "store/snapshot_text.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// One full record and the 29 deltas that may follow it.
constexpr size_t kRun = HistoryWriter::fullEvery;

// A fresh folder under the temporary folder, removed afterwards.
struct Scratch {
    fs::path path = fs::temp_directory_path() / ("verdany-bench-" + std::to_string(std::random_device{}()));
    Scratch() { fs::create_directories(path); }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

HistoryWriter::Written appendState(HistoryWriter& writer, HistoryKind kind, const GrowthModel& model) {
    return writer.append(kind, model, "medio", std::nullopt, static_cast<double>(model.cycle));
}

// The successive states of each size, made once.
const std::vector<GrowthModel>& states(int64_t nodes) {
    static std::map<int64_t, std::vector<GrowthModel>> made;
    auto found = made.find(nodes);
    if (found == made.end()) found = made.emplace(nodes, bench::successiveStates(nodes, kRun)).first;
    return found->second;
}

std::string sizeLabel(int64_t nodes) {
    return nodes == bench::realBroadleaf ? "real broadleaf" : std::to_string(nodes) + " nodes";
}

// A cycle record appended as a delta: the snapshot and the record, each compressed and written atomically.
void BM_AppendDelta(benchmark::State& state) {
    const std::vector<GrowthModel>& models = states(state.range(0));
    Scratch scratch;
    const fs::path folder = scratch.path / "plant";
    auto writer = std::make_unique<HistoryWriter>(folder);
    appendState(*writer, HistoryKind::start, models[0]);
    size_t next = 1;
    int64_t bytes = 0, currentBytes = 0;
    for (auto _ : state) {
        if (next == models.size()) {
            // Start over before the writer's next record would have to be full.
            state.PauseTiming();
            fs::remove_all(folder);
            writer = std::make_unique<HistoryWriter>(folder);
            appendState(*writer, HistoryKind::start, models[0]);
            next = 1;
            state.ResumeTiming();
        }
        const auto written = appendState(*writer, HistoryKind::cycle, models[next]);
        if (!written.delta) state.SkipWithError("expected a delta record");
        bytes = written.bytes;
        currentBytes = written.currentBytes;
        ++next;
    }
    state.SetLabel(sizeLabel(state.range(0)));
    state.counters["nodes"] = static_cast<double>(models[0].nodes.size());
    state.counters["deltaBytes"] = static_cast<double>(bytes);
    state.counters["snapshotBytes"] = static_cast<double>(currentBytes);
}
// The CPU time of the whole process: the writer may make the record on a thread of its own.
BENCHMARK(BM_AppendDelta)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AppendDelta)
    ->Arg(bench::realBroadleaf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->MeasureProcessCPUTime();

// The parts of an append, each alone: the snapshot's text, its compression, and the delta's text.
enum class AppendPart { snapshotText, snapshotZip, deltaText };

void appendPart(benchmark::State& state, AppendPart part) {
    const std::vector<GrowthModel>& models = states(state.range(0));
    const HistoryCodec::Head head = HistoryCodec::head(HistoryKind::cycle, 7e8, 1, "medio", std::nullopt);
    std::string text, zipped;
    HistoryCodec::writeSnapshot(text, head, models[1]);
    const std::string snapshot = text;
    size_t next = 1;
    int64_t bytes = 0;
    for (auto _ : state) {
        const GrowthModel& now = models[next];
        const GrowthModel& old = models[next - 1];
        next = next + 1 == models.size() ? 1 : next + 1;
        text.clear();
        switch (part) {
            case AppendPart::snapshotText:
                HistoryCodec::writeSnapshot(text, head, now);
                break;
            case AppendPart::snapshotZip:
                zipped = HistoryCodec::zip(snapshot);
                break;
            case AppendPart::deltaText:
                HistoryCodec::writeDelta(text, head, 1, old, now);
                break;
        }
        bytes = static_cast<int64_t>(part == AppendPart::snapshotZip ? zipped.size() : text.size());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetLabel(sizeLabel(state.range(0)));
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["textBytes"] = static_cast<double>(snapshot.size());
}

void BM_SnapshotText(benchmark::State& state) {
    appendPart(state, AppendPart::snapshotText);
}
void BM_SnapshotZip(benchmark::State& state) {
    appendPart(state, AppendPart::snapshotZip);
}
void BM_DeltaText(benchmark::State& state) {
    appendPart(state, AppendPart::deltaText);
}
BENCHMARK(BM_SnapshotText)->Arg(2000)->Arg(20000)->Arg(bench::realBroadleaf)->Unit(benchmark::kMillisecond);

// The snapshot's text as the writer makes it at each append: from the last snapshot's text.
void BM_SnapshotTextFromTheLast(benchmark::State& state) {
    const std::vector<GrowthModel>& models = states(state.range(0));
    const HistoryCodec::Head head = HistoryCodec::head(HistoryKind::cycle, 7e8, 1, "medio", std::nullopt);
    SnapshotText snapshot;
    snapshot.write(head, models[0]);
    size_t next = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(snapshot.write(head, models[next]).data());
        next = next + 1 == models.size() ? 1 : next + 1;
    }
    state.SetLabel(sizeLabel(state.range(0)));
}
BENCHMARK(BM_SnapshotTextFromTheLast)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(bench::realBroadleaf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotZip)->Arg(2000)->Arg(20000)->Arg(bench::realBroadleaf)->Unit(benchmark::kMillisecond);

// The compressed snapshot as the writer makes a big plant's: written and compressed in pieces on
// several threads. Wall time, with the CPU time of the whole process beside it.
void BM_SnapshotPieces(benchmark::State& state) {
    const std::vector<GrowthModel>& models = states(state.range(0));
    const HistoryCodec::Head head = HistoryCodec::head(HistoryKind::cycle, 7e8, 1, "medio", std::nullopt);
    const auto pieces = static_cast<size_t>(state.range(1));
    size_t next = 1;
    int64_t bytes = 0;
    for (auto _ : state) {
        const std::string zipped = SnapshotPieces::zipped(head, models[next], {.pieces = pieces});
        next = next + 1 == models.size() ? 1 : next + 1;
        bytes = std::ssize(zipped);
        benchmark::DoNotOptimize(zipped.data());
    }
    state.SetLabel(sizeLabel(state.range(0)));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SnapshotPieces)
    ->ArgsProduct({{20000, bench::realBroadleaf}, {1, 2, 4, 6}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_DeltaText)->Arg(2000)->Arg(20000)->Arg(bench::realBroadleaf)->Unit(benchmark::kMillisecond);

// The same model appended as a full record, as every thirtieth record is.
void BM_AppendFull(benchmark::State& state) {
    const GrowthModel& model = states(state.range(0))[0];
    Scratch scratch;
    int64_t bytes = 0;
    int run = 0;
    for (auto _ : state) {
        HistoryWriter writer(scratch.path / std::to_string(run++));
        bytes = appendState(writer, HistoryKind::start, model).bytes;
    }
    state.SetLabel(sizeLabel(state.range(0)));
    state.counters["fullBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AppendFull)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AppendFull)
    ->Arg(bench::realBroadleaf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime();

// Where the histories that are read are kept: VERDANY_BENCH_CACHE, or the folder of the program. They
// are written once, so that programs built from other commits read the very same files.
fs::path cacheFolder() {
    if (const char* dir = std::getenv("VERDANY_BENCH_CACHE")) return dir;
    std::error_code failed;
    const fs::path exe = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::current_path() : exe.parent_path();
}

// One full record and 29 deltas of successive states, written once.
std::vector<HistoryFile> storedHistory(int64_t nodes) {
    const fs::path folder = cacheFolder() / ("store_bench_history_" + std::to_string(nodes));
    const fs::path complete = folder / "complete";
    if (!fs::exists(complete)) {
        fs::remove_all(folder);
        HistoryWriter writer(folder);
        const std::vector<GrowthModel>& models = states(nodes);
        for (size_t i = 0; i < models.size(); ++i)
            appendState(writer, i == 0 ? HistoryKind::start : HistoryKind::cycle, models[i]);
        std::ofstream(complete) << "";
    }
    return HistoryFile::all(folder);
}

// A run of 30 records read in order, as the time-lapse maker reads a history.
void BM_ReadInOrder(benchmark::State& state) {
    const std::vector<HistoryFile> files = storedHistory(state.range(0));
    if (files.size() != kRun) state.SkipWithError("the stored history is incomplete");
    int64_t nodes = 0;
    for (auto _ : state) {
        HistoryReader reader(files);
        for (size_t i = 0; i < files.size(); ++i) {
            const HistoryRecord record = reader.read(i);
            nodes = std::ssize(record.model.nodes);
            benchmark::DoNotOptimize(record.cycle);
        }
    }
    state.SetLabel(sizeLabel(state.range(0)));
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["perRecord"] =
        benchmark::Counter(static_cast<double>(files.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadInOrder)->Arg(2000)->Arg(20000)->Arg(bench::realBroadleaf)->Unit(benchmark::kMillisecond);

// The floor of reading in order: the same 30 files only read and decompressed.
void BM_ReadInflateOnly(benchmark::State& state) {
    const std::vector<HistoryFile> files = storedHistory(state.range(0));
    if (files.size() != kRun) state.SkipWithError("the stored history is incomplete");
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const HistoryFile& file : files) {
            const std::string text = HistoryFile::unzipped(file.url);
            bytes = std::ssize(text);
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetLabel(sizeLabel(state.range(0)));
    state.counters["lastBytes"] = static_cast<double>(bytes);
    state.counters["perRecord"] =
        benchmark::Counter(static_cast<double>(files.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadInflateOnly)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(bench::realBroadleaf)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
