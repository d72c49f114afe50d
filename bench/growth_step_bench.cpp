#include <benchmark/benchmark.h>
#include <malloc.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"

namespace verdany {
namespace {

// A screen-sized window of open light with 8 pt cells; the plant stands at its foot, tended by
// automatic care so that it grows as fully as a watered plant does.
constexpr Size kWindow{1200, 900};
constexpr Point kBase{600, 40};
constexpr int64_t kDays[] = {250, 500, 1000};

// The plant of a species at each of the days, grown once from one seed and kept.
const GrowthModel& grown(const Species& species, int64_t days) {
    static std::map<std::pair<std::string, int64_t>, std::unique_ptr<GrowthModel>> kept;
    const auto key = std::make_pair(species.id, days);
    if (auto found = kept.find(key); found != kept.end()) return *found->second;

    GrowthModel m(species, kBase, 2024, 1);
    m.care.automatic = true;
    LightField light(kWindow, 8);
    for (int64_t day = 1; day <= kDays[2]; ++day) {
        m.step(light);
        for (int64_t mark : kDays)
            if (day == mark)
                kept[{species.id, mark}] = std::make_unique<GrowthModel>(GrowthModel::copying(m));
    }
    return *kept.at(key);
}

// One more day of the grown plant, on a fresh copy each time. The copy's pace credit is set so that
// the day runs exactly one model cycle, and the copy owns its nodes, as the live model does: a copy
// that shared them with the kept plant would copy them at its first write.
// With `shared`, a second copy shares the nodes, as the plant's history keeps its last record between
// cycles: the step copies each chunk of nodes it writes.
void stepOnce(benchmark::State& state, const Species& species, int64_t days, bool shared = false) {
    const GrowthModel& plant = grown(species, days);
    for (auto _ : state) {
        state.PauseTiming();
        GrowthModel m = GrowthModel::copying(plant);
        m.paceCredit = 1 - species.pace;
        m.nodes.unshare();
        std::optional<GrowthModel> recorded;
        if (shared) recorded.emplace(GrowthModel::copying(m));
        LightField light(kWindow, 8);
        state.ResumeTiming();
        benchmark::DoNotOptimize(m.step(light));
        state.PauseTiming();
        recorded.reset();
        state.ResumeTiming();
    }
    state.counters["internodes"] = static_cast<double>(plant.alive());
    state.counters["cycle"] = static_cast<double>(plant.cycle);
}

// The allocator maps every block above its threshold afresh, raises the threshold to the largest mapped
// block the program has freed, and gives the top of its heap back once that grows past a second
// threshold. Whether a step's scratch lists and grids land on fresh pages, each a page fault, then
// depends on what the program allocated and freed before, here the copies of the plant; with both
// thresholds pinned they never do, and the benchmark measures the step itself.
const bool allocatorPinned = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// Registered before main runs: one benchmark per species and age.
const bool registered = [] {
    for (const Species& s : Species::presets()) {
        for (int64_t days : kDays)
            benchmark::RegisterBenchmark(("BM_Step/" + s.id + "/" + std::to_string(days)).c_str(),
                                         [&s, days](benchmark::State& state) { stepOnce(state, s, days); })
                ->Unit(benchmark::kMillisecond);
        const int64_t oldest = kDays[std::size(kDays) - 1];
        benchmark::RegisterBenchmark(
            ("BM_StepOfRecordedNodes/" + s.id + "/" + std::to_string(oldest)).c_str(),
            [&s, days = oldest](benchmark::State& state) { stepOnce(state, s, days, true); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace verdany
