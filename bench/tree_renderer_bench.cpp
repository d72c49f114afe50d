#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/decoding_error.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "frame_cost.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_device.h"
#include "platform/gpu_texture.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/gpu_shared.h"
#include "render/scene_builder.h"
#include "render/texture_files.h"
#include "render/tree_renderer.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

constexpr Size kWindow{1200, 900};
constexpr Point kBase{600, 40};
constexpr int64_t kDays = 1000;
constexpr int kTargetSide = 1000;

// The benchmark program; its cached plant and its picture are kept beside it.
fs::path program() {
    std::error_code failed;
    const fs::path exe = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::current_path() / "bench_render" : exe;
}

// The broadleaf on its last two days, grown day by day under automatic care in open light. Growing takes
// a while, so both days are kept beside the program in their stored form; a program built after the
// file was written grows them anew, since its growth may differ.
struct LastTwoDays {
    std::optional<GrowthModel> before;
    std::optional<GrowthModel> now;
};

LastTwoDays grownBroadleaf() {
    const fs::path cache = program().parent_path() / "tree_renderer_bench_1000_days.json";
    std::error_code failed;
    const auto written = fs::last_write_time(cache, failed);
    const bool fresh = !failed && written > fs::last_write_time(program(), failed) && !failed;
    LastTwoDays days;
    if (fresh) {
        try {
            const nlohmann::json stored = nlohmann::json::parse(std::ifstream(cache));
            days.before.emplace(GrowthModel::decode(stored.at(0)));
            days.now.emplace(GrowthModel::decode(stored.at(1)));
            return days;
        } catch (const std::exception&) {
            days = {};
        }
    }
    GrowthModel m(Species::latifoglia(), kBase, 2024, 1);
    m.care.automatic = true;
    LightField light(kWindow, 8);
    for (int64_t day = 1; day < kDays; ++day) m.step(light);
    days.before.emplace(GrowthModel::copying(m));
    m.step(light);
    days.now.emplace(std::move(m));
    std::ofstream(cache) << nlohmann::json::array({days.before->encode(), days.now->encode()}).dump();
    return days;
}

// A frame at the desktop's twelve slow steps per cycle.
TreeRenderer::Frame frameAt(const Rect& view, double pxPerPt, double progress, double slow) {
    return {.view = view,
            .pxPerPt = pxPerPt,
            .progress = progress,
            .slowProgress = slow,
            .slowSteps = 12,
            .now = appEpoch(),
            .ground = kBase.y};
}

// The scene of the plant's last cycle in a 1000 by 1000 pixel target that frames it whole.
struct Fixture {
    GpuShared* shared = GpuShared::shared();
    SceneData scene;
    int64_t nodes = 0;
    std::unique_ptr<TreeRenderer> renderer;
    std::shared_ptr<GpuTexture> target;
    Rect view;
    double pxPerPt = 1;

    Fixture() {
        if (shared == nullptr) return;
        setTextureDir(VERDANY_TEXTURE_DIR);
        LastTwoDays days = grownBroadleaf();
        LightField light(kWindow, 8);
        days.now->castShadow(light, days.now->cycle, true);
        const auto old = makeDrawState(drawnModel(*days.before), light);
        const auto next = makeDrawState(drawnModel(*days.now), light);
        scene = buildScene(old.get(), *next);
        nodes = days.now->alive();

        const Rect b = next->bounds;
        const double side = 1.06 * std::max(b.width, b.height);
        view = {b.minX() + b.width / 2 - side / 2, b.minY() + b.height / 2 - side / 2, side, side};
        pxPerPt = kTargetSide / side;

        renderer = TreeRenderer::make(days.now->species, days.now->form());
        if (renderer == nullptr) return;
        renderer->load(scene);
        GpuTextureDesc desc;
        desc.width = desc.height = kTargetSide;
        desc.renderTarget = true;
        target = GpuTexture::make(desc);
        // The driver compiles its shader variants at the first draws; keep that out of the figures.
        auto commands = shared->makeCommandBuffer();
        renderer->encode(*commands, *target, frameAt(view, pxPerPt, 0.5, 0.5));
        commands->commit();
        commands->waitUntilCompleted();
        renderer->image(scene, view, pxPerPt, 0.5, kBase.y);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// One frame: the wall time of recording and committing it is the benchmark's time; the CPU of the calling
// thread, of the whole process until the GPU is done, and the GPU time of the frame from the timer queries
// are counters. `redrawCache` makes every frame draw the cached picture anew, as when the slow fraction
// moves.
void encodeFrame(benchmark::State& state, bool redrawCache) {
    Fixture& f = fixture();
    if (f.renderer == nullptr || f.target == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // The first frame after a new cache makes its picture; the cached frames are measured after it.
    f.renderer->dropCache();
    auto first = f.shared->makeCommandBuffer();
    f.renderer->encode(*first, *f.target, frameAt(f.view, f.pxPerPt, 0, 0.5));
    first->commit();
    first->waitUntilCompleted();
    f.renderer->takeStats();
    bench::FrameCost cost;
    double frame = 0;
    for (auto _ : state) {
        frame += 1;
        const double progress = std::fmod(frame * 0.01, 1.0);
        const double slow = redrawCache ? progress : 0.5;
        auto commands = f.shared->makeCommandBuffer();
        cost.measure(*commands, [&](GpuCommandBuffer& c) {
            f.renderer->encode(c, *f.target, frameAt(f.view, f.pxPerPt, progress, slow));
        });
        state.SetIterationTime(cost.lastCallWall());
    }
    state.SetLabel(f.shared->device->renderer());
    cost.report(state);
    // The last frame, kept for looking at beside the benchmark program.
    if (auto image = GpuShared::readImage(*f.target)) {
        const char* name = redrawCache ? "tree_renderer_bench_redrawn.png" : "tree_renderer_bench_frame.png";
        image->save(QString::fromStdString((program().parent_path() / name).string()));
    }
    const auto stats = f.renderer->takeStats();
    state.counters["gpu_ms"] = stats.frames > 0 ? stats.gpuMs / double(stats.frames) : 0;
    state.counters["nodes"] = double(f.nodes);
    state.counters["wood"] = double(f.scene.wood.size());
    state.counters["leaves"] = double(f.scene.leaves.size());
    state.counters["px_per_pt"] = f.pxPerPt;
    state.counters["framed_wood"] = double(f.renderer->framedWood());
    state.counters["framed_leaves"] = double(f.renderer->framedLeaves());
}

void BM_EncodeFrameCached(benchmark::State& state) {
    encodeFrame(state, false);
}
void BM_EncodeFrameRedrawingTheCache(benchmark::State& state) {
    encodeFrame(state, true);
}

// A 1000 by 1000 pixel snapshot, wall time of the blocking call.
void BM_Snapshot(benchmark::State& state) {
    Fixture& f = fixture();
    if (f.renderer == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        auto image = f.renderer->image(f.scene, f.view, f.pxPerPt, 0.5, kBase.y);
        benchmark::DoNotOptimize(image);
        if (!image) state.SkipWithError("no snapshot");
    }
    // Kept for looking at, beside the benchmark program rather than wherever it was started.
    if (auto image = f.renderer->image(f.scene, f.view, f.pxPerPt, 1, kBase.y)) {
        image->save(QString::fromStdString((program().parent_path() / "tree_renderer_bench.png").string()));
    }
}

// Frames of a software renderer take long; a few seconds of each give steady figures.
BENCHMARK(BM_EncodeFrameCached)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_EncodeFrameRedrawingTheCache)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);

}  // namespace
}  // namespace verdany
