#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_models.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/photo_kit.h"
#include "render/scene_builder.h"
#include "render/texture_files.h"

namespace verdany {
namespace {

// The window the plants grow in: open light with 8 pt cells, the plant standing at its foot.
constexpr Size kWindow{1200, 900};
constexpr Point kBase{600, 40};
constexpr int64_t kDays[] = {500, 1000};

// Wood as thick as the pipe model makes it: every node carries the cross sections of the shoots above it.
void thicken(GrowthModel& m) {
    const double tip = m.form().tipWidth;
    std::vector<double> area(m.nodes.size(), 0.0);
    for (size_t i = m.nodes.size(); i-- > 0;) {
        Node& n = m.nodes[i];
        double a = 0;
        if (n.axisChild) a += area[size_t(*n.axisChild)];
        for (int64_t l : n.laterals) a += area[size_t(l)];
        area[i] = std::max(a, std::pow(tip, 2.2));
        n.width = std::pow(area[i], 1 / 2.2);
    }
}

// One plant at one age with itself a day earlier and the light it grew in.
struct Grown {
    std::unique_ptr<GrowthModel> before;
    std::unique_ptr<GrowthModel> now;
    std::unique_ptr<LightField> light;
};

// A species that grows by its bud habit: the daily cycle under automatic care, from one seed.
void growByDays(const Species& species, std::map<int64_t, Grown>& out) {
    GrowthModel m(species, kBase, 2024, 1);
    m.care.automatic = true;
    LightField light(kWindow, 8);
    for (int64_t day = 1; day <= kDays[1]; ++day) {
        for (int64_t mark : kDays)
            if (day == mark) out[mark].before = std::make_unique<GrowthModel>(GrowthModel::copying(m));
        m.step(light);
        for (int64_t mark : kDays)
            if (day == mark) {
                out[mark].now = std::make_unique<GrowthModel>(GrowthModel::copying(m));
                out[mark].light = std::make_unique<LightField>(light);
            }
    }
}

// Stands in for the ivy and the yucca until their habits grow: the model's own shoot geometry grows
// until it holds the node count of a bud species of that age (the broadleaf's 19,000 and 29,000), each tip
// two internodes a cycle and a lateral bud on a third of the nodes, its wood thickened by the pipe model.
void growByHand(const Species& species, std::map<int64_t, Grown>& out) {
    for (int64_t days : kDays) {
        const int64_t target = days == 500 ? 19000 : 29000;
        GrowthModel m(species, kBase, 42, 1.0);
        Grown g;
        while (std::ssize(m.nodes) < target) {
            g.before = std::make_unique<GrowthModel>(GrowthModel::copying(m));
            bench::growCycleByHand(m, target);
        }
        thicken(*g.before);
        thicken(m);
        g.light = std::make_unique<LightField>(kWindow, 8);
        m.castShadow(*g.light, std::nullopt, true);
        g.now = std::make_unique<GrowthModel>(std::move(m));
        out[days] = std::move(g);
    }
}

// Grown once for both ages and kept while the benchmarks of that species run; only one species is kept,
// so that the plants of the others do not crowd the memory the measured work allocates.
const Grown& grown(const Species& species, int64_t days) {
    static std::string keptID;
    static std::map<int64_t, Grown> ages;
    if (keptID != species.id) {
        ages.clear();
        keptID = species.id;
        if (species.habit.as<BudHabit>())
            growByDays(species, ages);
        else
            growByHand(species, ages);
    }
    return ages.at(days);
}

// What the work queue does for a plant every cycle: the drawn model, its draw state, and the scene from
// the previous cycle's draw state.
void drawCycle(benchmark::State& state, const Species& species, int64_t days) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    const Grown& g = grown(species, days);
    LeafCache::shared().kit(g.now->form());
    const auto old = makeDrawState(drawnModel(*g.before), *g.light);

    SceneData scene;
    for (auto _ : state) {
        const GrowthModel drawn = drawnModel(*g.now);
        const auto next = makeDrawState(drawn, *g.light);
        scene = buildScene(old.get(), *next);
        benchmark::DoNotOptimize(scene.wood.data());
    }
    state.counters["nodes"] = double(g.now->alive());
    state.counters["wood"] = double(scene.wood.size());
    state.counters["leaves"] = double(scene.leaves.size());
}

// The three parts apart, on one plant.
void drawnModelAlone(benchmark::State& state, const Species& species, int64_t days) {
    const Grown& g = grown(species, days);
    for (auto _ : state) benchmark::DoNotOptimize(drawnModel(*g.now).nodes.size());
}

void drawStateAlone(benchmark::State& state, const Species& species, int64_t days) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    const Grown& g = grown(species, days);
    const GrowthModel drawn = drawnModel(*g.now);
    for (auto _ : state) benchmark::DoNotOptimize(makeDrawState(drawn, *g.light).get());
}

void sceneAlone(benchmark::State& state, const Species& species, int64_t days) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    const Grown& g = grown(species, days);
    const auto old = makeDrawState(drawnModel(*g.before), *g.light);
    const auto next = makeDrawState(drawnModel(*g.now), *g.light);
    for (auto _ : state) benchmark::DoNotOptimize(buildScene(old.get(), *next).wood.data());
}

// Registered before main runs: one benchmark per species and age, and the parts on the broadleaf.
const bool registered = [] {
    for (const Species& s : Species::presets())
        for (int64_t days : kDays)
            benchmark::RegisterBenchmark(("BM_DrawCycle/" + s.id + "/" + std::to_string(days)).c_str(),
                                         [&s, days](benchmark::State& st) { drawCycle(st, s, days); })
                ->Unit(benchmark::kMillisecond);
    const Species& broadleaf = Species::latifoglia();
    benchmark::RegisterBenchmark("BM_DrawnModel/latifoglia/1000", [&](benchmark::State& st) {
        drawnModelAlone(st, broadleaf, 1000);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_MakeDrawState/latifoglia/1000", [&](benchmark::State& st) {
        drawStateAlone(st, broadleaf, 1000);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BuildScene/latifoglia/1000", [&](benchmark::State& st) {
        sceneAlone(st, broadleaf, 1000);
    })->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace verdany
