#include "app/performance_report.h"

#include "base/c_format.h"

namespace verdany {
namespace {

// After this long a report is written even if nothing was drawn, and it carries the per-plant line.
constexpr double kLongSilence = 1800;

std::string perPlantLine(const std::vector<PlantGpuMemory>& plants) {
    std::string line = "memoria per pianta (MB): ";
    for (size_t i = 0; i < plants.size(); ++i) {
        if (i > 0) line += "; ";
        line +=
            cFormat("%s: buffer %.0f (interi %.0f), scena %.0f", plants[i].label.c_str(),
                    static_cast<double>(plants[i].buffers) / 1e6, static_cast<double>(plants[i].full) / 1e6,
                    static_cast<double>(plants[i].texture) / 1e6);
    }
    return line;
}

}  // namespace

ReportOutcome performanceReport(const ReportFigures& figures, const ReportClock& clock, bool quiet) {
    const double elapsed = figures.now - clock.lastTime;
    if (quiet && figures.frames == 0 && elapsed < kLongSilence) return {.clock = {clock.lastTime, false}};
    const bool perPlant = !quiet || !clock.lastWritten || elapsed >= kLongSilence;

    ReportOutcome outcome{.clock = {figures.now, true}};
    const double msPerFrame = figures.frames > 0 ? figures.gpuMs / static_cast<double>(figures.frames) : 0;
    const double memory = figures.memoryBytes ? static_cast<double>(*figures.memoryBytes) / 1048576.0 : -1;
    // The interval is taken as 30 s whatever time has passed, as the tick is meant to come every 30 s.
    outcome.lines.push_back(cFormat(
        "misura 30 s: %lld piante, %lld fotogrammi, scheda grafica %.2f ms per fotogramma (%.1f ms/s), "
        "memoria %.0f MB (scheda grafica %.0f MB), %s",
        static_cast<long long>(figures.plants), static_cast<long long>(figures.frames), msPerFrame,
        figures.gpuMs / 30, memory, static_cast<double>(figures.gpuBytes) / 1e6, figures.speed.c_str()));
    if (perPlant) outcome.lines.push_back(perPlantLine(figures.perPlant));
    return outcome;
}

}  // namespace verdany
