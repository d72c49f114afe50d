#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace verdany {

// What the GPU holds for one plant, in bytes: all of its flat renderer's buffers, the whole-plant
// buffers among them, and its cached scene picture.
struct PlantGpuMemory {
    std::string label;  // the plant's custom name, else its species name and number
    int64_t buffers = 0;
    int64_t full = 0;
    int64_t texture = 0;
};

// The figures of one report tick, gathered by the application from the renderers and the system.
struct ReportFigures {
    double now = 0;  // seconds since the reference date
    int64_t plants = 0;
    int64_t frames = 0;                  // drawn by every renderer since the previous tick
    double gpuMs = 0;                    // GPU milliseconds those frames took
    std::optional<int64_t> memoryBytes;  // the process's physical footprint; none when unreadable
    int64_t gpuBytes = 0;                // graphics memory in use
    std::string speed;                   // the label of the current speed
    std::vector<PlantGpuMemory> perPlant;
};

// What the report remembers from one tick to the next.
struct ReportClock {
    double lastTime = 0;  // when the last report was written, seconds since the reference date
    bool lastWritten = false;
};

struct ReportOutcome {
    std::vector<std::string> lines;  // the log lines, none for a silent tick
    ReportClock clock;
};

// The performance report of one tick. A quiet tick with nothing drawn stays silent unless 1800 s have
// passed since the last report; a report carries the per-plant line when asked for, after a silent
// tick, or 1800 s after the last one.
ReportOutcome performanceReport(const ReportFigures& figures, const ReportClock& clock, bool quiet);

}  // namespace verdany
