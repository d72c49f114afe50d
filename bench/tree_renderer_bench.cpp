#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "../tests/render/scene_fixtures.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_texture.h"
#include "render/gpu_shared.h"
#include "render/tree_renderer.h"

namespace verdany {
namespace {

using Clock = std::chrono::steady_clock;

// Pictures of the size the real kits have: leaves of 256 by 128 pixels with a soft-edged mask, a 256 pixel
// bark picture with some grain.
SpeciesArt benchArt(int sprites) {
    SpeciesArt art;
    art.bark = QImage(256, 256, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int grain = int(40 * std::sin(x * 0.21 + std::sin(y * 0.05) * 3));
            art.bark.setPixelColor(x, y, QColor(110 + grain / 2, 90 + grain / 2, 70 + grain / 3));
        }
    }
    for (int k = 0; k < sprites; ++k) {
        SpritePicture sprite;
        sprite.img = QImage(256, 128, QImage::Format_RGBA8888_Premultiplied);
        sprite.img.fill(QColor(60 + 10 * k, 140, 70));
        sprite.mask = QImage(256, 128, QImage::Format_Grayscale8);
        sprite.mask.fill(0);
        QPainter painter(&sprite.mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(4, 20 - 2 * k, 248, 88 + 4 * k));
        painter.end();
        sprite.base = {4, 64};
        sprite.tip = {252, 64};
        sprite.edgeWidth = 256;
        sprite.edgeHeight = 128;
        sprite.edge.resize(256 * 128);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 256; ++x) {
                sprite.edge[size_t(y * 256 + x)] = float(std::clamp(
                    qGray(sprite.mask.pixel(x, y)) / 255.0 * (1 - std::abs(y - 64) / 64.0), 0.0, 1.0));
            }
        }
        art.sprites.push_back(std::move(sprite));
    }
    return art;
}

struct Fixture {
    GpuShared* shared = GpuShared::shared();
    SceneData scene = testing::syntheticPlant(250, 450, 3, 6, 7);
    std::unique_ptr<TreeRenderer> renderer;
    std::shared_ptr<GpuTexture> target;
    Rect view{0, 0, 500, 500};
    double pxPerPt = 2;

    Fixture() {
        if (shared == nullptr) return;
        Look look = testing::testLook();
        renderer = TreeRenderer::make(shared, look, {26, 0.35}, GpuShared::makeTextures(benchArt(6)));
        renderer->load(scene);
        GpuTextureDesc desc;
        desc.width = desc.height = 1000;
        desc.renderTarget = true;
        target = GpuTexture::make(desc);
        // The driver compiles its shader variants at the first draws; keep that out of the figures.
        auto commands = shared->makeCommandBuffer();
        renderer->encode(*commands, *target, view, pxPerPt, 0.5, 0.5, appEpoch(), 0);
        commands->waitUntilCompleted();
        renderer->image(scene, view, pxPerPt, 0.5, 0);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// One frame: the CPU time of `encode` alone is the benchmark's time; the GPU time of the frame, from the
// timer queries, is a counter. `redrawCache` makes every frame draw the cached picture anew, as when the
// slow fraction moves.
void encodeFrame(benchmark::State& state, bool redrawCache) {
    Fixture& f = fixture();
    if (f.renderer == nullptr || f.target == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    f.renderer->dropCache();
    f.renderer->takeStats();
    double frame = 0;
    for (auto _ : state) {
        frame += 1;
        const double progress = std::fmod(frame * 0.01, 1.0);
        const double slow = redrawCache ? progress : 0.5;
        auto commands = f.shared->makeCommandBuffer();
        const auto start = Clock::now();
        f.renderer->encode(*commands, *f.target, f.view, f.pxPerPt, progress, slow, appEpoch(), 0);
        const auto end = Clock::now();
        commands->commit();
        commands->waitUntilCompleted();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    const auto stats = f.renderer->takeStats();
    state.counters["gpu_ms"] = stats.frames > 0 ? stats.gpuMs / double(stats.frames) : 0;
    state.counters["wood"] = double(f.scene.wood.size());
    state.counters["leaves"] = double(f.scene.leaves.size());
    state.counters["fast_tiles"] = double(f.scene.fastTiles.size());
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
        auto image = f.renderer->image(f.scene, f.view, f.pxPerPt, 0.5, 0);
        benchmark::DoNotOptimize(image);
        if (!image) state.SkipWithError("no snapshot");
    }
    // Kept for looking at, beside the benchmark program rather than wherever it was started.
    std::error_code failed;
    const auto here = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
    if (auto image = f.renderer->image(f.scene, f.view, f.pxPerPt, 0.5, 0); image && !failed) {
        image->save(QString::fromStdString((here / "tree_renderer_bench.png").string()));
    }
}

BENCHMARK(BM_EncodeFrameCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeFrameRedrawingTheCache)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace verdany
