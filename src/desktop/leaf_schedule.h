#pragma once

namespace verdany {

class RandomSource;

// When a plant's leaves fall, in seconds since the reference date: a first leaf 2 to 70 minutes after
// the plant gets its first time, then one every 50 to 70 minutes, and a leaf that cannot fall when due
// tried again 5 minutes later. 0 is a plant without a time yet.
struct LeafSchedule {
    static double first(double now, RandomSource& random);
    static double next(double now, RandomSource& random);
    static double retry(double now) { return now + 300; }
};

// What the leaf timer knows of one plant when it fires.
struct LeafTimerPlant {
    double nextLeafFall = 0;
    bool gardening = false;
    bool screenOn = true;
    bool windowShown = false;
};

// What the leaf timer does with that plant at `now`: its new leaf time, and whether a leaf falls now. A
// plant without a time gets its first one and drops nothing; a leaf due while gardening, with the screen
// off or the window hidden is put off.
struct LeafTimerStep {
    double nextLeafFall = 0;
    bool drop = false;
};
LeafTimerStep leafTimerStep(const LeafTimerPlant& plant, double now, RandomSource& random);

}  // namespace verdany
