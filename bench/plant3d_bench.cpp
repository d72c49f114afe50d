#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "frame_cost.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_texture.h"
#include "render/camera3d.h"
#include "render/gpu_shared.h"
#include "render/photo_kit.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/texture_files.h"

namespace verdany {
namespace {

// A screen-sized window of open light with 8 pt cells; the plant stands at its foot, tended by
// automatic care, as the growth step's benchmark grows it.
constexpr Size kWindow{1200, 900};
constexpr Point kBase{600, 40};
constexpr int64_t kDays[] = {500, 1000};

// The kits read their pictures from the texture folder the build paints beside the benchmarks.
void useBuiltTextures() {
    static const bool done = [] {
        std::error_code failed;
        const auto here = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
        if (!failed) setTextureDir((here.parent_path() / "resources" / "texture").string());
        return true;
    }();
    (void)done;
}

// A plant of a species on the day before and on the day itself, grown once from one seed and kept.
struct Grown {
    std::unique_ptr<GrowthModel> before;
    std::unique_ptr<GrowthModel> now;
};

const Grown& grown(const Species& species, int64_t days) {
    static std::map<std::pair<std::string, int64_t>, Grown> kept;
    const auto key = std::make_pair(species.id, days);
    if (auto found = kept.find(key); found != kept.end()) return found->second;
    GrowthModel m(species, kBase, 2024, 1);
    m.care.automatic = true;
    LightField light(kWindow, 8);
    std::unique_ptr<GrowthModel> previous;
    for (int64_t day = 1; day <= kDays[1]; ++day) {
        m.step(light);
        for (int64_t mark : kDays) {
            if (day == mark - 1) previous = std::make_unique<GrowthModel>(GrowthModel::copying(m));
            if (day == mark)
                kept[{species.id, mark}] = {std::move(previous),
                                            std::make_unique<GrowthModel>(GrowthModel::copying(m))};
        }
    }
    return kept.at(key);
}

// The mesh of one cycle as the desktop builds it: the drawn variant of the model, morphing from the
// previous day's mesh, in the plant's light.
void buildMesh(benchmark::State& state, const Species& species, int64_t days) {
    useBuiltTextures();
    const Grown& plant = grown(species, days);
    const PhotoKit kit = LeafCache::shared().kit(species);
    const LightField light(kWindow, 8);
    const Plant3DMesh previous(*plant.before, &light, nullptr, false, kit);
    size_t vertices = 0;
    size_t leaves = 0;
    for (auto _ : state) {
        const Plant3DMesh mesh(*plant.now, &light, &previous.past, false, kit);
        vertices = mesh.woodVertices.size();
        leaves = mesh.leaves.size();
        benchmark::DoNotOptimize(mesh.woodIndices.data());
    }
    state.counters["internodes"] = static_cast<double>(plant.now->alive());
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["leaves"] = static_cast<double>(leaves);
}

// One frame of the thousand-day broadleaf into a 1000 by 1000 pixel target: the wall time of recording and
// committing it is the benchmark's time; the CPU of the calling thread, of the whole process until the GPU
// is done, and the GPU time from the timer queries are counters.
void BM_EncodeFrame3D(benchmark::State& state) {
    useBuiltTextures();
    const Species& species = Species::latifoglia();
    const Grown& plant = grown(species, 1000);
    auto renderer = Plant3DRenderer::make(species, plant.now->form());
    GpuTextureDesc desc;
    desc.width = desc.height = 1000;
    desc.renderTarget = true;
    auto target = renderer != nullptr ? GpuTexture::make(desc) : nullptr;
    if (renderer == nullptr || target == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // Framed whole in 500 by 500 points at two pixels per point; the mesh is cut as finely as this
    // machine's renderer draws best at the pixel size the framing gives.
    const auto previous = std::make_shared<const Plant3DMesh>(*plant.before, nullptr, nullptr, false);
    const Camera3D camera = Camera3D::framing(*previous, {500, 500}, 10, 0.4, 0.17);
    const MeshDetail detail = Plant3DRenderer::meshDetail(2 * camera.zoom);
    const auto mesh =
        std::make_shared<const Plant3DMesh>(*plant.now, nullptr, &previous->past, false, detail);
    renderer->setMesh(mesh);
    GpuShared* shared = GpuShared::shared();
    {
        // The driver compiles its shader variants at the first draws; keep that out of the figures.
        auto commands = shared->makeCommandBuffer();
        renderer->encode(*commands, *target, camera, 2, 0.5);
        commands->waitUntilCompleted();
    }
    renderer->takeStats();
    bench::FrameCost cost;
    double frame = 0;
    for (auto _ : state) {
        frame += 1;
        auto commands = shared->makeCommandBuffer();
        cost.measure(*commands, [&](GpuCommandBuffer& c) {
            renderer->encode(c, *target, camera, 2, std::fmod(frame * 0.01, 1.0));
        });
        state.SetIterationTime(cost.lastCallWall());
    }
    cost.report(state);
    const auto stats = renderer->takeStats();
    state.counters["gpu_ms"] = stats.frames > 0 ? stats.gpuMs / double(stats.frames) : 0;
    state.counters["indices"] = double(mesh->woodIndices.size());
    state.counters["leaves"] = double(mesh->leaves.size());
    state.counters["samples"] = renderer->samples();
    state.counters["px_per_pt"] = 2 * camera.zoom;

    // Kept for looking at, beside the benchmark program.
    std::error_code failed;
    const auto here = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
    if (auto image = renderer->image(camera, {500, 500}, 2, 1); image && !failed)
        image->save(QString::fromStdString((here / "plant3d_bench.png").string()));
    if (auto image = GpuShared::readImage(*target); image && !failed)
        image->save(QString::fromStdString((here / "plant3d_bench_frame.png").string()));
    // Half way through the cycle, the whole mesh drawn (left) beside the frame the renderer draws (right),
    // its still part faded between the cycle's ends, and their difference eight times over (third).
    auto commands = shared->makeCommandBuffer();
    renderer->encode(*commands, *target, camera, 2, 0.5);
    commands->commit();
    commands->waitUntilCompleted();
    const auto drawn = GpuShared::readImage(*target);
    const auto whole = renderer->frameImage(camera, {500, 500}, 2, 0.5);
    if (drawn && whole && !failed) {
        const QImage a = whole->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage b = drawn->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage side(a.width() * 3, a.height(), QImage::Format_ARGB32_Premultiplied);
        side.fill(Qt::white);
        for (int y = 0; y < a.height() && y < b.height(); ++y)
            for (int x = 0; x < a.width() && x < b.width(); ++x) {
                const QRgb pa = a.pixel(x, y);
                const QRgb pb = b.pixel(x, y);
                side.setPixel(x, y, pa);
                side.setPixel(a.width() + x, y, pb);
                auto d = [](int u, int v) { return std::min(255, 8 * std::abs(u - v)); };
                const int most = std::max({d(qRed(pa), qRed(pb)), d(qGreen(pa), qGreen(pb)),
                                           d(qBlue(pa), qBlue(pb)), d(qAlpha(pa), qAlpha(pb))});
                side.setPixel(2 * a.width() + x, y, qRgb(255, 255 - most, 255 - most));
            }
        side.save(QString::fromStdString((here / "plant3d_bench_faded.png").string()));
    }
}
BENCHMARK(BM_EncodeFrame3D)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

// Registered before main runs: one benchmark per solid species and age.
const bool registered = [] {
    for (const Species& s : Species::presets()) {
        if (!s.solid) continue;
        for (int64_t days : kDays)
            benchmark::RegisterBenchmark(("BM_Mesh3D/" + s.id + "/" + std::to_string(days)).c_str(),
                                         [&s, days](benchmark::State& state) { buildMesh(state, s, days); })
                ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace verdany
