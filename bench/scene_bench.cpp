#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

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

// A full-screen plant window of 2560 x 1440 pt with 8 pt cells, the plant standing in its middle.
constexpr Size kScreen{2560, 1440};
constexpr Point kBase{1280, 40};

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

// Stands in for a plant grown for some days until the daily cycle lands: the model's own shoot geometry
// grows until it holds `target` nodes, each tip two internodes a cycle and a lateral bud on a third of
// the nodes. `before` gets the plant as it was one cycle earlier.
GrowthModel grown(const Species& species, int64_t target, std::unique_ptr<GrowthModel>& before) {
    GrowthModel m(species, kBase, 42, 1.0);
    while (std::ssize(m.nodes) < target) {
        before = std::make_unique<GrowthModel>(GrowthModel::copying(m));
        ++m.cycle;
        const int64_t count = std::ssize(m.nodes);
        for (int64_t i = 0; i < count && std::ssize(m.nodes) < target; ++i) {
            Node& n = m.nodes[static_cast<size_t>(i)];
            if (n.tip) {
                Bud tip = *n.tip;
                n.tip.reset();
                tip.vigor = 2;
                m.grow(i, tip, false, false);
            }
            Node& again = m.nodes[static_cast<size_t>(i)];
            if (!again.buds.empty() && stableHash01(again.id, m.cycle) < 0.33) {
                Bud bud = again.buds.back();
                again.buds.pop_back();
                bud.vigor = 2;
                m.grow(i, bud, true, false);
            }
        }
    }
    thicken(*before);
    thicken(m);
    return m;
}

// Node counts standing in for 500 and 1,000 days.
int64_t nodesAt(int64_t days) {
    return days <= 500 ? 1500 : 4000;
}

void BM_DrawnModelDrawStateAndScene(benchmark::State& state) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    const Species& species = Species::presets()[size_t(state.range(0))];
    const int64_t days = state.range(1);
    std::unique_ptr<GrowthModel> before;
    GrowthModel m = grown(species, nodesAt(days), before);
    LightField light(kScreen, 8);
    m.castShadow(light, std::nullopt, true);
    LeafCache::shared().kit(m.form());
    const auto old = makeDrawState(drawnModel(*before), light);

    SceneData scene;
    for (auto _ : state) {
        const GrowthModel drawn = drawnModel(m);
        const auto next = makeDrawState(drawn, light);
        scene = buildScene(old.get(), *next);
        benchmark::DoNotOptimize(scene.wood.data());
    }
    state.SetLabel(species.id + " " + std::to_string(days) + " d");
    state.counters["nodes"] = double(m.alive());
    state.counters["wood"] = double(scene.wood.size());
    state.counters["leaves"] = double(scene.leaves.size());
    state.counters["slowTiles"] = double(scene.slowTiles.size());
}
BENCHMARK(BM_DrawnModelDrawStateAndScene)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {500, 1000}})
    ->Unit(benchmark::kMillisecond);

// The parts alone, on the largest broadleaf.
struct Parts {
    std::unique_ptr<GrowthModel> before;
    GrowthModel model = grown(Species::latifoglia(), nodesAt(1000), before);
    LightField light{kScreen, 8};
    std::shared_ptr<const DrawState> old;
    std::shared_ptr<const DrawState> next;

    Parts() {
        setTextureDir(VERDANY_TEXTURE_DIR);
        model.castShadow(light, std::nullopt, true);
        old = makeDrawState(drawnModel(*before), light);
        next = makeDrawState(drawnModel(model), light);
    }
    static Parts& shared() {
        static Parts p;
        return p;
    }
};

void BM_DrawnModel(benchmark::State& state) {
    Parts& p = Parts::shared();
    for (auto _ : state) benchmark::DoNotOptimize(drawnModel(p.model).nodes.data());
}
BENCHMARK(BM_DrawnModel)->Unit(benchmark::kMillisecond);

void BM_MakeDrawState(benchmark::State& state) {
    Parts& p = Parts::shared();
    const GrowthModel drawn = drawnModel(p.model);
    for (auto _ : state) benchmark::DoNotOptimize(makeDrawState(drawn, p.light).get());
}
BENCHMARK(BM_MakeDrawState)->Unit(benchmark::kMillisecond);

void BM_BuildScene(benchmark::State& state) {
    Parts& p = Parts::shared();
    for (auto _ : state) benchmark::DoNotOptimize(buildScene(p.old.get(), *p.next).wood.data());
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
