#include <benchmark/benchmark.h>

#include <string>

#include "pots/pot_image.h"
#include "pots/pot_kind.h"
#include "pots/pot_wear_layers.h"
#include "pots/pot_wear_paths.h"
#include "pots/round_pot.h"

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

// One frame of a plant turning live: the round pot redrawn at a new yaw, two pixels per point.
void BM_RoundPotImage(benchmark::State& state, const PotKind& kind, const PotPicture& picture) {
    RoundPot pot(kind, picture, 2);
    double yaw = 0;
    for (auto _ : state) {
        yaw += 0.05;
        benchmark::DoNotOptimize(pot.image(yaw));
    }
}

// Building a round pot: every layer and skin, once per pot, stage or scale.
void BM_RoundPotBuild(benchmark::State& state, const PotKind& kind, const PotPicture& picture) {
    for (auto _ : state) benchmark::DoNotOptimize(RoundPot(kind, picture, 2).layers().out.get());
}

const bool registered = [] {
    for (const char* id : {"medio", "plastica-medio"}) {
        const PotKind kind = *PotKind::find(std::string(id));
        for (const Shown& shown : kStates) {
            const std::string name = kind.id + "/" + shown.name;
            benchmark::RegisterBenchmark(("BM_RoundPotImage/" + name).c_str(), BM_RoundPotImage, kind,
                                         shown.picture)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_RoundPotBuild/" + name).c_str(), BM_RoundPotBuild, kind,
                                         shown.picture)
                ->Unit(benchmark::kMillisecond);
        }
    }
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
