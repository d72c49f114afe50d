/*
 * Times the making of leaf, flower and bark pictures, the edge field of one leaf, and the layout
 * of a model's leaves. Inputs such as the sprite, the bark image and the model are prepared before
 * the timed loop, so their cost stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/growth_model.h"
#include "render/edge_field.h"
#include "render/leaf_layout.h"
#include "render/photo_kit.h"
#include "render/procedural_leaves.h"
#include "render/prunus_pictures.h"
#include "render/texture_files.h"

namespace verdany {
namespace {

void BM_FirSprays(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(firSprays());
}
BENCHMARK(BM_FirSprays)->Unit(benchmark::kMillisecond);

void BM_PrunusKitPictures(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(prunusLeaves(PrunusLeafStyle::serrate));
        benchmark::DoNotOptimize(PrunusFlower3D::sprites());
    }
}
BENCHMARK(BM_PrunusKitPictures)->Unit(benchmark::kMillisecond);

void BM_EdgeFieldOfALeaf(benchmark::State& state) {
    const Sprite leaf = prunusLeaf(1, PrunusLeafStyle::serrate);
    for (auto _ : state) benchmark::DoNotOptimize(edgeField(leaf, false));
}
BENCHMARK(BM_EdgeFieldOfALeaf)->Unit(benchmark::kMillisecond);

void BM_ShadedBark(benchmark::State& state) {
    // One flat colour made in memory, so the figure depends on no texture file.
    QImage bark(256, 256, QImage::Format_RGBX8888);
    bark.fill(QColor(120, 100, 80));
    for (auto _ : state) benchmark::DoNotOptimize(shadedBark(bark, {0.4, 0.36, 0.32}, 0.35, 4));
}
BENCHMARK(BM_ShadedBark)->Unit(benchmark::kMillisecond);

// Leaves of a broadleaf model of `range` internodes in one long zigzag.
void BM_Leaves2(benchmark::State& state) {
    const Species& s = Species::latifoglia();
    GrowthModel m(s, Point{0, 0}, 1, 1);
    m.nodes.clear();
    for (int64_t i = 0; i < state.range(0); ++i) {
        Node n;
        n.id = i;
        n.parent = i > 0 ? std::optional<int64_t>(i - 1) : std::nullopt;
        // Rows of 40 nodes, 7 apart: node 85 starts at (35, 14) and ends at (40, 19). The parents
        // form a single chain, but a node does not start where its parent ends.
        n.start = {double(i % 40) * 7, double(i / 40) * 7};
        n.pos = {n.start.x + 5, n.start.y + 5};
        n.dir = 0.78;
        n.axisIndex = i;
        n.leafUntil = 100;
        n.width = 1;
        m.nodes.push_back(n);
    }
    m.cycle = 90;
    const Look look = s.look;
    const Density d = chosenDensity(look);
    // Varies with x between 0 and 1, so the leaves do not share one exposure.
    const Exposure light = [](Point p) { return 0.5 + 0.5 * std::sin(p.x); };
    for (auto _ : state) benchmark::DoNotOptimize(leaves2(m, look, d, light));
    // Items are internodes, not leaves, so the reported rate is internodes per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Leaves2)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace verdany
