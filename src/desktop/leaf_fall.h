#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "desktop/leaf_drop.h"
#include "desktop/lifetime.h"
#include "desktop/random_source.h"

namespace verdany {

class Desk;
class FlowerGround;
class GardenSlot;
class Plant;
class PlantTime;
class PlantWindows;
class SerialQueue;

// Now and then a plant on the desktop lets a leaf fall: about once an hour per plant, while the screen
// is on and nobody gardens. One leaf of the upper crown is rendered alone, off the main thread, into a
// small picture that swings down to the pot line in the plant's window, lies there two seconds and
// fades; a blooming plant drops a petal instead. The picture is all that falls: the model keeps its
// leaves. Main thread, but for the rendering.
class LeafFall {
public:
    struct Services {
        const Desk& desk;
        const PlantWindows& windows;
        const GardenSlot& garden;
        const PlantTime& time;
        FlowerGround& flowers;
        SerialQueue& work;
        std::function<double()> clock;
        // Runs a job on the main thread some seconds from now; tests run them when they choose.
        std::function<void(double seconds, std::function<void()> job)> after;
        // The seed of the leaf times and falls; none seeds from the system's entropy.
        std::optional<uint64_t> seed;
    };
    explicit LeafFall(Services services);
    ~LeafFall();
    LeafFall(const LeafFall&) = delete;
    LeafFall& operator=(const LeafFall&) = delete;

    // Gives every plant without a leaf time its first one and starts the timer that checks every
    // minute (give or take 15 s).
    void start();
    // The timer's body: drops the leaves that are due.
    void tick();
    // Lets one leaf (or petal) of the plant fall now when it can; the debug panel calls it too.
    void drop(const std::shared_ptr<Plant>& plant);
    // Lets the picture fall in the plant's window: swinging down to the pot line over the path, lying
    // two seconds, fading in one, gone 0.3 s later.
    void animate(Plant& plant, const LeafDropData& drop);

private:
    double now() const { return services_.clock(); }

    Services services_;
    RandomSource random_;
    QObject timerOwner_;
    Lifetime lifetime_;
};

}  // namespace verdany
