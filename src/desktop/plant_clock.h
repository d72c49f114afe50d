#pragma once

#include <optional>

namespace verdany {

// Where a plant stands in its passage from one drawn state to the next. Main thread.
struct PlantClock {
    double cycleStart = 0;      // seconds since the reference date
    double cycleDuration = 10;  // seconds of screen-on time
    // A progress that does not move with time: a plant at rest, or time held or stopped.
    std::optional<double> frozenProgress = 1.0;
    // The progress of the last frame drawn; below 0 before the first.
    double lastProgress = -1;

    // The fraction of the passage at `now`: the frozen value, else the clock's, 0 to 1.
    double progress(double now) const;
    // No frozen progress: the clock moves with time.
    bool runs() const { return !frozenProgress.has_value(); }
    // Starts a passage of `seconds` at `now`.
    void start(double now, double seconds);
};

}  // namespace verdany
