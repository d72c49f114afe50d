#pragma once

#include <functional>

#include "app/performance_report.h"

namespace verdany {

class Desk;
class PlantTime;

// The 30-second performance report: it sums what every plant's renderers drew and hold on the GPU since
// the last tick, adds the process's memory and the speed, and logs the report's lines. Main thread.
class PerformanceReporter {
public:
    struct Services {
        const Desk& desk;
        const PlantTime& time;
        std::function<double()> clock;
    };
    explicit PerformanceReporter(Services services);

    // One tick; a quiet one with nothing drawn stays silent for a while (`performanceReport`).
    void report(bool quiet);
    // The figures of one tick; the renderers' frame counts and GPU times start again from zero.
    ReportFigures figures();

private:
    Services services_;
    ReportClock clock_;
};

}  // namespace verdany
