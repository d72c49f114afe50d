#include <benchmark/benchmark.h>

#include <malloc.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "desktop/next_scene.h"
#include "desktop/passage.h"
#include "desktop/plant_growth.h"
#include "desktop/shown_model.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_device.h"
#include "platform/gpu_texture.h"
#include "render/camera3d.h"
#include "render/draw_state.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/texture_files.h"
#include "render/tree_renderer.h"
#include "store/history_writer.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// The desktop the plant grows on and its age.
constexpr Size kScreen{1920, 1080};
constexpr int64_t kDays = 1000;
// The mesh detail of the desktop's plants on a software rasterizer at one pixel per point.
constexpr MeshDetail kDetail{.ringPxPerPt = 1};

// Heap bytes in use now, the mapped blocks of large allocations included.
double heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// A broadleaf grown a thousand days under automatic care with the work queue's state after its cycles:
// the plant as a long-lived desktop keeps it.
PlantGrowth& grownPlant() {
    static PlantGrowth* kept = [] {
        setTextureDir(VERDANY_TEXTURE_DIR);
        GrowthModel model(Species::latifoglia(), {960, 170}, 2024, 1);
        model.care.automatic = true;
        LightField light(kScreen, 8);
        for (int64_t c = 0; c < kDays - 1; ++c) model.step(light);
        auto* g = new PlantGrowth{std::move(model), std::move(light), nullptr, nullptr, nullptr, nullptr};
        nextScene(*g, Passage::reset(), nullptr, false, kDetail);
        g->model.step(g->light);
        return g;
    }();
    return *kept;
}

// Bytes per internode that what `make` builds keeps on the heap while it lives, measured as the heap's
// growth from before it was made to after the rest of its making was freed.
void keptBytes(benchmark::State& state, const std::function<std::shared_ptr<void>()>& make) {
    PlantGrowth& g = grownPlant();
    double bytes = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = heapBytes();
        std::shared_ptr<void> kept = make();
        bytes = heapBytes() - before;
        benchmark::DoNotOptimize(kept.get());
    }
    state.counters["nodes"] = double(g.model.alive());
    state.counters["kept_MB"] = bytes / 1e6;
    state.counters["bytes_per_internode"] = bytes / double(g.model.alive());
}

// The next scene as a cycle hands it over, and what it leaves in the work queue's state: the model as
// drawn, the scene's instances, the mesh, and the draw states and 3D pasts of both ends of the cycle.
void BM_KeptByNextScene(benchmark::State& state) {
    keptBytes(state, [] {
        PlantGrowth& g = grownPlant();
        auto growth = std::make_shared<PlantGrowth>(PlantGrowth{
            GrowthModel::copying(g.model), g.light, g.drawn, g.prevDrawn, g.drawn3, g.prevDrawn3});
        auto next =
            std::make_shared<NextScene>(nextScene(*growth, Passage::cycle(1), nullptr, false, kDetail));
        return std::shared_ptr<void>(
            std::make_shared<std::pair<std::shared_ptr<PlantGrowth>, std::shared_ptr<NextScene>>>(growth,
                                                                                                  next));
    });
}

// A cycle of a plant whose states are its own, while its passage runs and once it has ended and given
// its start states up: the two ends of a passage apart. A cycle `seconds` long at natural speed gives up
// its end states for what they are made of.
void keptByCycle(benchmark::State& state, bool settled, double seconds = 1) {
    keptBytes(state, [settled, seconds] {
        PlantGrowth& g = grownPlant();
        auto drawn = std::make_shared<const DrawState>(*g.drawn);
        auto drawn3 = std::make_shared<const Plant3DPast>(*g.drawn3);
        auto growth = std::make_shared<PlantGrowth>(
            PlantGrowth{GrowthModel::copying(g.model), g.light, drawn, drawn, drawn3, drawn3});
        drawn.reset();
        drawn3.reset();
        auto next =
            std::make_shared<NextScene>(nextScene(*growth, Passage::cycle(seconds), nullptr, false, kDetail));
        if (settled) settlePassage(*growth);
        return std::shared_ptr<void>(
            std::make_shared<std::pair<std::shared_ptr<PlantGrowth>, std::shared_ptr<NextScene>>>(growth,
                                                                                                  next));
    });
}
void BM_KeptByCycleWhilePassing(benchmark::State& state) {
    keptByCycle(state, false);
}
void BM_KeptByCycleSettled(benchmark::State& state) {
    keptByCycle(state, true);
}
void BM_KeptByNaturalCycleWhilePassing(benchmark::State& state) {
    keptByCycle(state, false, 8 * 3600);
}

// The price of the end states a natural cycle gives up: the time the next scene takes to make them again,
// once every cycle of hours.
void BM_RestoreEndsOfTheOldPlant(benchmark::State& state) {
    PlantGrowth& g = grownPlant();
    PlantGrowth growth{GrowthModel::copying(g.model), g.light, g.drawn, g.prevDrawn, g.drawn3, g.prevDrawn3};
    nextScene(growth, Passage::cycle(8 * 3600), nullptr, false, kDetail);
    const std::shared_ptr<const EndSources> ends = growth.ends;
    for (auto _ : state) {
        growth.ends = ends;
        restoreEnds(growth);
        benchmark::DoNotOptimize(growth.drawn.get());
    }
}

// The first scene of a plant as a launch builds it: both ends of the animation are the new states.
void BM_KeptByFirstScene(benchmark::State& state) {
    keptBytes(state, [] {
        PlantGrowth& g = grownPlant();
        auto growth = std::make_shared<PlantGrowth>(
            PlantGrowth{GrowthModel::copying(g.model), g.light, nullptr, nullptr, nullptr, nullptr});
        auto next =
            std::make_shared<NextScene>(nextScene(*growth, Passage::reset(), nullptr, false, kDetail));
        return std::shared_ptr<void>(
            std::make_shared<std::pair<std::shared_ptr<PlantGrowth>, std::shared_ptr<NextScene>>>(growth,
                                                                                                  next));
    });
}

void BM_KeptModelCopy(benchmark::State& state) {
    keptBytes(state, [] {
        auto copy = std::make_shared<GrowthModel>(GrowthModel::copying(grownPlant().model));
        copy->nodes.unshare();
        return std::shared_ptr<void>(copy);
    });
}

void BM_KeptDrawState(benchmark::State& state) {
    keptBytes(state, [] {
        PlantGrowth& g = grownPlant();
        PlantGrowth growth{
            GrowthModel::copying(g.model), g.light, g.drawn, g.prevDrawn, g.drawn3, g.prevDrawn3};
        nextScene(growth, Passage::cycle(1), nullptr, false, kDetail);
        return std::shared_ptr<void>(std::const_pointer_cast<DrawState>(growth.drawn));
    });
}

void BM_KeptPast3D(benchmark::State& state) {
    keptBytes(state,
              [] { return std::shared_ptr<void>(std::make_shared<Plant3DPast>(*grownPlant().drawn3)); });
}

void BM_KeptMesh(benchmark::State& state) {
    keptBytes(state, [] {
        PlantGrowth& g = grownPlant();
        return std::shared_ptr<void>(
            std::make_shared<Plant3DMesh>(g.model, &g.light, &*g.drawn3, false, kDetail));
    });
}

void BM_KeptScene(benchmark::State& state) {
    keptBytes(state, [] {
        PlantGrowth& g = grownPlant();
        PlantGrowth growth{
            GrowthModel::copying(g.model), g.light, g.drawn, g.prevDrawn, g.drawn3, g.prevDrawn3};
        return std::shared_ptr<void>(
            std::make_shared<SceneData>(nextScene(growth, Passage::cycle(1), nullptr, false, kDetail).scene));
    });
}

// The model a scene shows as the main thread keeps it, beside the plant's own, whose internodes it
// shares: as the scene hands it over, and once the model as drawn was asked for (gardening, falling
// petals).
void keptViewModel(benchmark::State& state, bool drawn) {
    keptBytes(state, [drawn] {
        PlantGrowth& g = grownPlant();
        PlantGrowth growth{
            GrowthModel::copying(g.model), g.light, g.drawn, g.prevDrawn, g.drawn3, g.prevDrawn3};
        auto view = std::make_shared<ShownModel>(
            std::move(nextScene(growth, Passage::cycle(1), nullptr, false, kDetail).view));
        if (drawn) benchmark::DoNotOptimize(&view->drawn());
        return std::shared_ptr<void>(view);
    });
}
void BM_KeptViewModel(benchmark::State& state) {
    keptViewModel(state, false);
}
void BM_KeptDrawnViewModel(benchmark::State& state) {
    keptViewModel(state, true);
}

// A plant's 3D renderer with the mesh of a cycle: kept whole beside its GPU buffers, as the time-lapse
// keeps it, or uploaded with only its measures kept, as the desktop's plants keep it.
void renderedMesh(benchmark::State& state, bool whole) {
    PlantGrowth& g = grownPlant();
    if (!Plant3DRenderer::make(g.model)) {
        state.SkipWithError("no GPU");
        return;
    }
    keptBytes(state, [whole] {
        PlantGrowth& g = grownPlant();
        auto mesh = std::make_shared<const Plant3DMesh>(g.model, &g.light, &*g.drawn3, false, kDetail);
        std::shared_ptr<Plant3DRenderer> renderer = Plant3DRenderer::make(g.model);
        if (whole) {
            renderer->setMesh(mesh);
        } else {
            renderer->uploadMesh(*mesh);
        }
        return std::shared_ptr<void>(renderer);
    });
}
void BM_KeptRendererWithWholeMesh(benchmark::State& state) {
    renderedMesh(state, true);
}
void BM_KeptRendererWithUploadedMesh(benchmark::State& state) {
    renderedMesh(state, false);
}

// What the driver keeps of a whole-screen frame of a plant's uploaded mesh once the frame is done, and
// what it still keeps once the thread has let it free what it binned for the frame: the pictures' own
// targets stay.
void BM_KeptByAFrame(benchmark::State& state) {
    PlantGrowth& g = grownPlant();
    std::unique_ptr<Plant3DRenderer> renderer = Plant3DRenderer::make(g.model);
    if (!renderer) {
        state.SkipWithError("no GPU");
        return;
    }
    const Plant3DMesh mesh(g.model, &g.light, &*g.drawn3, false, kDetail);
    renderer->uploadMesh(mesh);
    const Rect view{0, 0, double(kScreen.width), double(kScreen.height)};
    const Camera3D camera = Camera3D::screen(view, renderer->mesh()->base, renderer->mesh()->yaw);
    double kept = 0;
    double released = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = heapBytes();
        benchmark::DoNotOptimize(renderer->frameImage(camera, kScreen, 1, 1));
        kept = heapBytes() - before;
        renderer->device()->releaseDrawnScenes();
        released = heapBytes() - before;
    }
    state.counters["kept_MB"] = kept / 1e6;
    state.counters["kept_after_release_MB"] = released / 1e6;
}

// What the driver keeps of a plant's uploaded mesh through a passage drawn at one pixel per point on a
// whole screen: the mesh with its parts, then with a frame on the way (the still part's ends) and the
// one at the end drawn, then once the plant is at rest, the passage let go, the binned frames freed and
// the frames' target dropped as the desktop drops them.
// With `wholeFrames`, as the desktop draws the frames of passages of hours: the mesh unparted, the frame
// on the way drawn whole.
void keptThroughAPassage(benchmark::State& state, bool wholeFrames) {
    PlantGrowth& g = grownPlant();
    std::unique_ptr<Plant3DRenderer> renderer = Plant3DRenderer::make(g.model);
    if (!renderer) {
        state.SkipWithError("no GPU");
        return;
    }
    const Plant3DMesh mesh(g.model, &g.light, &*g.drawn3, false, kDetail);
    const Rect view{0, 0, double(kScreen.width), double(kScreen.height)};
    GpuTextureDesc desc;
    desc.width = kScreen.width;
    desc.height = kScreen.height;
    desc.renderTarget = true;
    double uploaded = 0;
    double passing = 0;
    double resting = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = heapBytes();
        renderer->setWholeFrames(wholeFrames);
        renderer->uploadMesh(mesh);
        uploaded = heapBytes() - before;
        const Camera3D camera = Camera3D::screen(view, renderer->mesh()->base, renderer->mesh()->yaw);
        std::shared_ptr<GpuTexture> target = GpuTexture::make(desc);
        for (const double progress : {0.5, 1.0}) {
            auto commands = renderer->makeCommandBuffer();
            renderer->encode(*commands, *target, camera, 1, progress);
            commands->commit();
            commands->waitUntilCompleted();
        }
        passing = heapBytes() - before;
        renderer->letPassageGo();
        target.reset();
        renderer->device()->releaseDrawnScenes();
        malloc_trim(0);
        resting = heapBytes() - before;
    }
    state.counters["uploaded_MB"] = uploaded / 1e6;
    state.counters["passing_MB"] = passing / 1e6;
    state.counters["at_rest_MB"] = resting / 1e6;
}
void BM_KeptThroughAPassage(benchmark::State& state) {
    keptThroughAPassage(state, false);
}
void BM_KeptThroughAPassageOfWholeFrames(benchmark::State& state) {
    keptThroughAPassage(state, true);
}

// A history writer in `dir` after two records of the plant, as a plant's history keeps it between
// cycles: its base shares the nodes of the plant's model.
std::shared_ptr<void> writtenTwice(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto writer = std::make_shared<HistoryWriter>(dir);
    GrowthModel own = GrowthModel::copying(grownPlant().model);
    // The second record is a delta, as every record after a launch is.
    writer->append(HistoryKind::cycle, own, "standard", std::nullopt, 0);
    writer->append(HistoryKind::cycle, own, "standard", std::nullopt, 1);
    return writer;
}

// The writer of the first plant a thread writes: what it keeps and the buffers the thread keeps for
// the texts of its appends.
void BM_KeptHistoryWriter(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("verdany-bench-kept-" + std::to_string(::getpid()));
    keptBytes(state, [&] { return writtenTwice(dir); });
    fs::remove_all(dir);
}

// The writer of one more plant on a thread that has written one of its size: what each plant of a
// desktop adds, since the thread's buffers serve them all.
void BM_KeptHistoryWriterOfAnotherPlant(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("verdany-bench-kept-" + std::to_string(::getpid()));
    writtenTwice(dir / "first");
    keptBytes(state, [&] { return writtenTwice(dir / "second"); });
    fs::remove_all(dir);
}

// The same writer once the thread has let its buffers go, as the history queue does after the cycles of
// a slow speed: what stays is the writer's own.
void BM_KeptHistoryWriterAfterLettingGo(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("verdany-bench-kept-" + std::to_string(::getpid()));
    // What the benchmarks before this one left in the thread's buffers goes first.
    HistoryWriter::letBuffersGo();
    keptBytes(state, [&] {
        std::shared_ptr<void> writer = writtenTwice(dir);
        HistoryWriter::letBuffersGo();
        malloc_trim(0);
        return writer;
    });
    fs::remove_all(dir);
}

BENCHMARK(BM_KeptModelCopy)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptViewModel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptDrawnViewModel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptDrawState)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptPast3D)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptMesh)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptScene)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptByNextScene)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptByCycleWhilePassing)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptByCycleSettled)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptByNaturalCycleWhilePassing)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreEndsOfTheOldPlant)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptByFirstScene)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptRendererWithWholeMesh)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptRendererWithUploadedMesh)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptByAFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptThroughAPassage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptThroughAPassageOfWholeFrames)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptHistoryWriter)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptHistoryWriterOfAnotherPlant)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptHistoryWriterAfterLettingGo)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
