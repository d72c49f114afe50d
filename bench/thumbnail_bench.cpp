/*
 * Times two kinds of 280-pixel plant picture: sprouts drawn from a species alone, and thumbnails
 * of a grown plant. Both benchmarks set the texture directory before their timed loop. The
 * thumbnail cases share one plant and light field, built on first use, and differ only in the
 * draw3D flag.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "pots/pot_kind.h"
#include "render/plant3d_renderer.h"
#include "render/plant_thumbnail.h"
#include "render/sprout_image.h"
#include "render/texture_files.h"
#include "render/tree_renderer.h"

namespace verdany {
namespace {

// The static's initialiser runs once per process. A program at build/bench/x gets
// build/resources/texture; if the link cannot be read, the directory setting is left alone.
void useBuiltTextures() {
    static const bool done = [] {
        std::error_code failed;
        const auto here = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
        if (!failed) setTextureDir((here.parent_path() / "resources" / "texture").string());
        return true;
    }();
    (void)done;
}

// The shelf's sprout of each leaf shape's painter: leaf spots, the fir sprig, the yucca's straps, blossoms.
void BM_SproutImage(benchmark::State& state, const Species& species) {
    useBuiltTextures();
    for (auto _ : state) benchmark::DoNotOptimize(sproutImage(species, 280));
}
BENCHMARK_CAPTURE(BM_SproutImage, latifoglia, Species::latifoglia())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SproutImage, abete, Species::abete())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SproutImage, prunus, Species::prunus())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SproutImage, yucca, Species::yucca())->Unit(benchmark::kMillisecond);

// The 280-pixel thumbnail of a broadleaf grown 300 days, as putting a plant aside draws it, flat and in 3D.
void BM_PlantThumbnail(benchmark::State& state, bool in3D) {
    useBuiltTextures();
    static LightField light({1200, 900}, 8);
    // Static because the library may call this function several times while settling the iteration
    // count; the 300 steps run once, untimed. It must come after light, which the steps use.
    static const GrowthModel model = [] {
        GrowthModel m(Species::latifoglia(), {600, 40}, 2024, 1);
        m.care.automatic = true;
        for (int day = 0; day < 300; ++day) m.step(light);
        return m;
    }();
    auto renderer = TreeRenderer::make(model.species, model.form());
    if (renderer == nullptr) {
        state.SkipWithError("no GPU");
        return;
    }
    // The flag outlives this function, so its old value is kept and put back after the loop. The
    // early return above leaves it untouched.
    const bool was = draw3D.exchange(in3D);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            plantThumbnailPNG(model, light, renderer.get(), ThumbnailPot{.kind = PotKind::standard()}, 280));
    draw3D = was;
}
BENCHMARK_CAPTURE(BM_PlantThumbnail, flat, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlantThumbnail, mesh, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
