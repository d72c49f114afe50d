#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_models.h"
#include "core/growth_model.h"
#include "store/history_reader.h"
#include "store/history_writer.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary folder, removed afterwards.
struct Scratch {
    fs::path path = fs::temp_directory_path() / ("verdany-bench-" + std::to_string(std::random_device{}()));
    Scratch() { fs::create_directories(path); }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// One cycle's change as a growth step makes it: counters, the generator, every internode thickening,
// the buds' light and a few new internodes.
void nextCycle(GrowthModel& m) {
    ++m.cycle;
    m.days += 2;
    m.rng.next();
    for (Node& n : m.nodes) {
        n.width *= 1.004;
        if (n.tip) n.tip->light = stableHash01(n.id, m.cycle);
    }
    const int64_t count = std::ssize(m.nodes);
    for (int64_t i = count - 1, grown = 0; i >= 0 && grown < 8; --i) {
        Node& n = m.nodes[static_cast<size_t>(i)];
        if (!n.tip) continue;
        Bud tip = *n.tip;
        n.tip.reset();
        tip.vigor = 2;
        m.grow(i, tip, false, false);
        ++grown;
    }
}

// The encoded states of `count` successive cycles of a model of about 2,000 internodes.
std::vector<std::string> cycles(int count) {
    GrowthModel m = bench::grownModel(2000, Point{400, 60});
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        texts.push_back(m.encode().dump());
        nextCycle(m);
    }
    return texts;
}

// A cycle record of a 2,000-node model appended as a delta: snapshot, rounding, diff, two compressions
// and two atomic writes.
void BM_AppendCycleDelta(benchmark::State& state) {
    const std::vector<std::string> texts = cycles(30);
    Scratch scratch;
    const fs::path folder = scratch.path / "plant";
    auto writer = std::make_unique<HistoryWriter>(folder);
    writer->append(HistoryKind::start, texts[0], 0, "medio", std::nullopt, 0);
    size_t next = 1;
    int64_t bytes = 0, currentBytes = 0;
    for (auto _ : state) {
        if (next == texts.size()) {
            // Start over before the writer's next record would have to be full.
            state.PauseTiming();
            fs::remove_all(folder);
            writer = std::make_unique<HistoryWriter>(folder);
            writer->append(HistoryKind::start, texts[0], 0, "medio", std::nullopt, 0);
            next = 1;
            state.ResumeTiming();
        }
        const auto written = writer->append(HistoryKind::cycle, texts[next], static_cast<int64_t>(next),
                                            "medio", std::nullopt, static_cast<double>(next));
        if (!written.delta) state.SkipWithError("expected a delta record");
        bytes = written.bytes;
        currentBytes = written.currentBytes;
        ++next;
    }
    state.counters["deltaBytes"] = static_cast<double>(bytes);
    state.counters["snapshotBytes"] = static_cast<double>(currentBytes);
    state.counters["modelBytes"] = static_cast<double>(texts[1].size());
}
BENCHMARK(BM_AppendCycleDelta)->Unit(benchmark::kMillisecond);

// The same model appended as a full record, as every thirtieth record is.
void BM_AppendFull(benchmark::State& state) {
    const std::vector<std::string> texts = cycles(1);
    Scratch scratch;
    int64_t bytes = 0;
    int run = 0;
    for (auto _ : state) {
        HistoryWriter writer(scratch.path / std::to_string(run++));
        bytes = writer.append(HistoryKind::start, texts[0], 0, "medio", std::nullopt, 0).bytes;
    }
    state.counters["fullBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AppendFull)->Unit(benchmark::kMillisecond);

// A history of 300 records of a growing 2,000-node model read in order, each record decoded into a
// growth model, as the time-lapse maker reads it.
void BM_ReadHistoryInOrder(benchmark::State& state) {
    Scratch scratch;
    const fs::path folder = scratch.path / "plant";
    {
        GrowthModel m = bench::grownModel(2000, Point{400, 60});
        HistoryWriter writer(folder);
        for (int i = 0; i < 300; ++i) {
            writer.append(i == 0 ? HistoryKind::start : HistoryKind::cycle, m.encode().dump(), m.cycle,
                          "medio", std::nullopt, static_cast<double>(i));
            nextCycle(m);
        }
    }
    const std::vector<HistoryFile> files = HistoryFile::all(folder);
    for (auto _ : state) {
        HistoryReader reader(files);
        for (size_t i = 0; i < files.size(); ++i) benchmark::DoNotOptimize(reader.read(i).cycle);
    }
    state.counters["records"] = static_cast<double>(files.size());
    state.counters["perRecord"] =
        benchmark::Counter(static_cast<double>(files.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadHistoryInOrder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
