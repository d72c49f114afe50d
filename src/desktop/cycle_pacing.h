#pragma once

#include <optional>
#include <span>

#include "desktop/plant_clock.h"

namespace verdany {

// When the next growth cycle of plants whose passages run on `clocks` is due: the latest end among the
// passages still running at `now`, or `now` once every one has ended; none while a passage stands still
// short of its end (time held or stopped).
std::optional<double> passagesEnd(std::span<const PlantClock> clocks, double now);

// How long before the passages end a cycle's work starts, so that its scenes are ready when the plants
// finish the passage they show and cycles follow one another at their speed: half as long again as the
// last cycle's work took, never more than three quarters of a cycle of `cycleSeconds`, so that the
// growth ahead of what the plants show stays short of a cycle.
double cycleLead(double lastWorkSeconds, double cycleSeconds);

// Whether the threads that built a cycle's scenes are kept for the next cycle, of `cycleSeconds`. Their
// drawing contexts spare each cycle a few hundred milliseconds of processor time, but hold a couple of
// hundred megabytes for big plants while they wait: worth it only while cycles come within seconds.
bool keepSceneThreads(double cycleSeconds);

// Whether the history queue keeps the buffers of its snapshots' texts for the next cycle, of
// `cycleSeconds`: a big plant's run to tens of megabytes, which spare a cycle's snapshots a few
// milliseconds of fresh pages, worth it by the same measure as the scene threads.
bool keepWritingBuffers(double cycleSeconds);

}  // namespace verdany
