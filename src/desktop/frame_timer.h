#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "desktop/frame_policy.h"

class QTimer;

namespace verdany {

class Desk;
class GardenSlot;
class Plant;
class PlantTime;
class PlantWindows;

// The one-shot frame timer: it wakes when some plant's picture would visibly change or a cycle becomes
// due, draws what changed, lets plant time start a due cycle and plans its next wake. Main thread.
class FrameTimer {
public:
    FrameTimer(const Desk& desk, PlantWindows& windows, PlantTime& time, const GardenSlot& garden,
               std::function<double()> clock);
    ~FrameTimer();

    // Arms the timer for the next visible change; none while the screen is off or after `stop`.
    void schedule();
    // The timer's body.
    void tick();
    // From the start of the quit no frame is planned.
    void stop();
    // The armed timer, none while unarmed.
    const QTimer* armed() const;

    // The pacing the plants are drawn with now, and what the policy sees of one plant.
    FramePolicy policy() const;
    FramePlant framePlant(const Plant& plant) const;
    // The time at which the timer wakes when planned at `now`.
    double wake(double now) const;

private:
    std::vector<FramePlant> framePlants() const;

    const Desk& desk_;
    PlantWindows& windows_;
    PlantTime& time_;
    const GardenSlot& garden_;
    std::function<double()> clock_;
    std::unique_ptr<QTimer> timer_;
    bool stopped_ = false;
};

}  // namespace verdany
