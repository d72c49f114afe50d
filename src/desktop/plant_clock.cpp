/*
 * Turns a time into the fraction of a passage: 5 seconds into a 10-second one gives 0.5.
 */
#include "desktop/plant_clock.h"

#include <algorithm>

namespace verdany {

double PlantClock::progress(double now) const {
    if (frozenProgress) return *frozenProgress;
    const double p = (now - cycleStart) / cycleDuration;
    // Written as a negation so that NaN, from 0 / 0 at the start of a zero-length passage, also
    // gives 0.
    if (!(p > 0)) return 0;
    return std::min(p, 1.0);
}

void PlantClock::start(double now, double seconds) {
    cycleStart = now;
    cycleDuration = seconds;
    frozenProgress.reset();
}

}  // namespace verdany
