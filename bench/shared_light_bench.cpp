// One shared-light pass over five plants grown 1,000 days, on a 1920 × 1080 screen with the cells the
// plant size gives there: what every growth cycle spends on it before its steps ("luce comune").

#include <benchmark/benchmark.h>

#include <future>
#include <memory>
#include <vector>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "desktop/desk.h"
#include "desktop/plant.h"
#include "desktop/shared_light.h"

namespace verdany {
namespace {

constexpr Size kScreen{1920, 1080};
// 1080 / 1440 × the default plant size 1.25.
constexpr double kScale = 0.9375;

// Five plants of five species side by side, each grown alone for 1,000 days, then lit as the launch
// lights them.
const std::vector<std::shared_ptr<Plant>>& plants() {
    static const std::vector<std::shared_ptr<Plant>> made = [] {
        const std::vector<Species>& species = Species::presets();
        std::vector<std::future<std::shared_ptr<Plant>>> growing;
        for (int64_t i = 0; i < 5; ++i) {
            growing.push_back(std::async(std::launch::async, [i, &species] {
                const Point base{240.0 + 360.0 * static_cast<double>(i), 60};
                GrowthModel model(species[static_cast<size_t>(i) % species.size()], base, 100 + i, kScale);
                LightField light(kScreen, Desk::lightCell * kScale);
                for (int day = 0; day < 1000; ++day) model.step(light);
                return std::make_shared<Plant>(i + 1, "bench" + std::to_string(i), 0.0, nullptr,
                                               std::move(model),
                                               LightField(kScreen, Desk::lightCell * kScale), nullptr);
            }));
        }
        std::vector<std::shared_ptr<Plant>> out;
        for (auto& g : growing) out.push_back(g.get());
        const SharedLight::Inputs inputs{.screen = kScreen};
        for (const auto& p : out) SharedLight::apply(*p, inputs);
        return out;
    }();
    return made;
}

void sharePass(benchmark::State& state, double quota) {
    const SharedLight::Weights weights{.quota = quota};
    const auto& all = plants();
    int64_t nodes = 0;
    for (const auto& p : all) nodes += p->growth.model.alive();
    for (auto _ : state) {
        SharedLight::share(all, kScreen, 0, weights);
        benchmark::DoNotOptimize(all.front()->growth.light.foreign.data());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["cells"] =
        static_cast<double>(all.front()->growth.light.cols * all.front()->growth.light.rows);
}

// With the default quota 0, which skips the coverages.
void BM_SharePass(benchmark::State& state) {
    sharePass(state, 0);
}
BENCHMARK(BM_SharePass)->Unit(benchmark::kMillisecond);

// With a quota, which measures every plant's leaf coverage too.
void BM_SharePassWithQuota(benchmark::State& state) {
    sharePass(state, 0.5);
}
BENCHMARK(BM_SharePassWithQuota)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
