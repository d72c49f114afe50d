/*
 * Collects one tick's figures from the desk's plants, hands them with the remembered clock to
 * `performanceReport` and logs the lines that come back. Control enters at `report`, which calls
 * `figures`. As `figures` takes the renderers' counts away, a separate call to it leaves those
 * frames out of the next report.
 */
#include "app/performance_reporter.h"

#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/plant.h"
#include "desktop/plant_time.h"
#include "platform/gpu_memory.h"
#include "platform/gpu_texture.h"
#include "platform/system_info.h"
#include "render/plant3d_renderer.h"
#include "render/tree_renderer.h"

namespace verdany {

PerformanceReporter::PerformanceReporter(Services services) : services_(std::move(services)) {}

ReportFigures PerformanceReporter::figures() {
    const Desk& desk = services_.desk;
    ReportFigures figures{.now = services_.clock(),
                          .plants = static_cast<int64_t>(desk.plants().size()),
                          .memoryBytes = physicalFootprintBytes(),
                          .speed = services_.time.speed().label};
    // Without a driver that reports its memory, what the plants hold on the GPU is counted instead.
    int64_t held = 0;
    for (const auto& plant : desk.plants()) {
        PlantGpuMemory memory{.label = plant->shownName()};
        if (plant->shown.renderer) {
            const TreeRenderer::Stats stats = plant->shown.renderer->takeStats();
            figures.frames += stats.frames;
            figures.gpuMs += stats.gpuMs;
            const TreeRenderer::GpuBytes bytes = plant->shown.renderer->gpuBytes();
            memory.buffers = static_cast<int64_t>(bytes.buffers);
            memory.full = static_cast<int64_t>(bytes.full);
            memory.texture = static_cast<int64_t>(bytes.texture);
        }
        if (plant->shown.renderer3) {
            const Plant3DRenderer::Stats stats = plant->shown.renderer3->takeStats();
            figures.frames += stats.frames;
            figures.gpuMs += stats.gpuMs;
        }
        // `full` stays out of the sum because `buffers` already contains it: 30 MB of buffers, 10
        // MB of them whole-plant, and a 5 MB texture add 35 MB.
        held += memory.buffers + memory.texture;
        if (plant->shown.frameTarget)
            held += static_cast<int64_t>(plant->shown.frameTarget->allocatedBytes());
        figures.perPlant.push_back(std::move(memory));
    }
    figures.gpuBytes = gpuMemoryInUse().value_or(held);
    return figures;
}

void PerformanceReporter::report(bool quiet) {
    ReportOutcome outcome = performanceReport(figures(), clock_, quiet);
    // Kept after a silent tick too: the old time comes back with `lastWritten` false, so the next
    // written report carries the per-plant line.
    clock_ = outcome.clock;
    for (const std::string& line : outcome.lines) log(line);
}

}  // namespace verdany
