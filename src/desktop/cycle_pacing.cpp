/*
 * Works out when running clocks finish, how far ahead of a cycle to start work, and whether a
 * cycle is short enough to keep resources between passes.
 */
#include "desktop/cycle_pacing.h"

#include <algorithm>

namespace verdany {
namespace {

constexpr double kLeadFactor = 1.5;
constexpr double kLongestLead = 0.75;
// Beyond this the contexts' saving is under a percent of a core.
constexpr double kKeptThreadsUpTo = 20;

}  // namespace

std::optional<double> passagesEnd(std::span<const PlantClock> clocks, double now) {
    double end = now;
    for (const PlantClock& clock : clocks) {
        if (clock.progress(now) >= 1) continue;
        // An unfinished clock that is not running has no end to predict, so there is no common end
        // either.
        if (!clock.runs()) return std::nullopt;
        end = std::max(end, clock.cycleStart + clock.cycleDuration);
    }
    return end;
}

double cycleLead(double lastWorkSeconds, double cycleSeconds) {
    if (!(lastWorkSeconds > 0) || !(cycleSeconds > 0)) return 0;
    // With a 10 s cycle, 2 s of work gives a lead of 3 s, while 6 s of work is capped at 7.5 s.
    return std::min(lastWorkSeconds * kLeadFactor, cycleSeconds * kLongestLead);
}

bool keepSceneThreads(double cycleSeconds) {
    return cycleSeconds > 0 && cycleSeconds <= kKeptThreadsUpTo;
}

bool keepWritingBuffers(double cycleSeconds) {
    return keepSceneThreads(cycleSeconds);
}

}  // namespace verdany
