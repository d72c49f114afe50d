#include <benchmark/benchmark.h>

#include <string>

#include "pots/pot_image.h"
#include "pots/pot_kind.h"
#include "pots/pot_wear_layers.h"
#include "pots/pot_wear_paths.h"

namespace verdany {
namespace {

// The pot states a plant's window shows, as one picture each.
struct Shown {
    const char* name;
    PotPicture picture;
};

const Shown kStates[] = {
    {"sound", {.stage = 0, .seed = 7}},
    {"worn", {.stage = 0.5, .trunk = 12, .seed = 7}},
    {"broken", {.stage = 1, .seed = 7, .broken = true}},
    {"bare", {.seed = 7, .bare = true}},
};

// One picture of a pot of every kind, in every state, at two pixels per point as on a dense screen.
void BM_PotImage(benchmark::State& state, const PotKind& kind, const PotPicture& picture) {
    for (auto _ : state) benchmark::DoNotOptimize(potImage(kind, picture, 2));
}

// The wear alone: the paths of a fully worn pot, without drawing them.
void BM_PotWearPaths(benchmark::State& state, const PotKind& kind) {
    for (auto _ : state) benchmark::DoNotOptimize(potWearPaths(kind, {300, 200}, 1, 7));
}

// What every layout of a plant window costs when the pot did not change: the key compared, the frame
// placed, nothing drawn.
void BM_PotWearLayersUnchanged(benchmark::State& state, const PotKind& kind) {
    PotWearLayers layers;
    const WearUpdate inputs{.stage = 0.5, .trunk = 12, .seed = 7, .shift = {-100, -50}, .scale = 2};
    layers.update(kind, {300, 200}, inputs);
    for (auto _ : state) benchmark::DoNotOptimize(layers.update(kind, {300, 200}, inputs));
}

const bool registered = [] {
    for (const PotKind& kind : PotKind::all()) {
        for (const Shown& shown : kStates) {
            benchmark::RegisterBenchmark(("BM_PotImage/" + kind.id + "/" + shown.name).c_str(), BM_PotImage,
                                         kind, shown.picture)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const PotKind& kind : PotKind::all()) {
        benchmark::RegisterBenchmark(("BM_PotWearPaths/" + kind.id).c_str(), BM_PotWearPaths, kind)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_PotWearLayersUnchanged/" + kind.id).c_str(),
                                     BM_PotWearLayersUnchanged, kind)
            ->Unit(benchmark::kNanosecond);
    }
    return true;
}();

}  // namespace
}  // namespace verdany
