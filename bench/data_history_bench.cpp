// What the data-history export costs: the document of a solid broadleaf recorded once a day for 120 and
// for 300 days, from the replay of its history to the finished text. The process's peak resident size
// is shown beside it; run one size alone (--benchmark_filter) to read that size's peak.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "diagnostics/storia_dati.h"
#include "store/history_file.h"
#include "store/history_writer.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// Where the histories are kept: VERDANY_BENCH_CACHE, or the folder of the program. They are written
// once, so that programs built from other commits read the very same files.
fs::path cacheFolder() {
    if (const char* dir = std::getenv("VERDANY_BENCH_CACHE")) return dir;
    std::error_code failed;
    const fs::path exe = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::current_path() : exe.parent_path();
}

// The plant folder of a broadleaf grown under automatic care in open light, its history holding the
// day it was planted and each of `days` days after, as the history queue records a plant of one cycle
// a day.
fs::path recordedPlant(int64_t days) {
    const fs::path folder = cacheFolder() / ("data_history_bench_" + std::to_string(days));
    const fs::path complete = folder / "complete";
    if (fs::exists(complete)) return folder;
    fs::remove_all(folder);
    GrowthModel m(Species::latifogliaB(), Point{600, 40}, 2024, 1);
    m.care.automatic = true;
    LightField light(Size{1200, 900}, 8);
    HistoryWriter writer(folder);
    writer.append(HistoryKind::start, m, "medio", std::nullopt, 0);
    for (int64_t day = 1; day <= days; ++day) {
        m.step(light);
        writer.append(HistoryKind::cycle, m, "medio", std::nullopt, static_cast<double>(day) * 86400);
    }
    std::ofstream(folder / "pianta.json")
        << R"({"name":"Banco","number":1,"pot":"medio","species":"latifogliaB"})";
    std::ofstream(complete) << "";
    return folder;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

void BM_DataHistoryExport(benchmark::State& state) {
    const fs::path folder = recordedPlant(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string document = StoriaDati::make(folder, std::nullopt);
        bytes = document.size();
        benchmark::DoNotOptimize(document.data());
    }
    // The document itself, for comparing programs built from other commits.
    if (const char* dir = std::getenv("VERDANY_BENCH_DOCUMENTS")) {
        std::ofstream(fs::path(dir) / ("data_history_" + std::to_string(state.range(0)) + ".json"))
            << StoriaDati::make(folder, std::nullopt);
    }
    state.SetLabel(std::to_string(state.range(0)) + " days");
    state.counters["documentBytes"] = static_cast<double>(bytes);
    state.counters["records"] = static_cast<double>(HistoryFile::all(folder).size());
    state.counters["nodes"] = static_cast<double>(HistoryFile::readCurrent(folder).model.nodes.size());
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_DataHistoryExport)->Arg(120)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace verdany
