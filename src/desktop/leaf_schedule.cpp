/*
 * Works out a plant's next leaf time from the current one, testing first for a missing time, then
 * for one not yet due, and only then whether a leaf may fall.
 */
#include "desktop/leaf_schedule.h"

#include "desktop/random_source.h"

namespace verdany {

double LeafSchedule::first(double now, RandomSource& random) {
    return now + random.closed(120, 4200);
}

double LeafSchedule::next(double now, RandomSource& random) {
    return now + random.closed(3000, 4200);
}

LeafTimerStep leafTimerStep(const LeafTimerPlant& plant, double now, RandomSource& random) {
    if (plant.nextLeafFall == 0) return {LeafSchedule::first(now, random), false};
    if (now < plant.nextLeafFall) return {plant.nextLeafFall, false};
    if (!plant.gardening && plant.screenOn && plant.windowShown)
        return {LeafSchedule::next(now, random), true};
    // A blocked leaf due at 1000 is tried again at 1300.
    return {LeafSchedule::retry(now), false};
}

}  // namespace verdany
