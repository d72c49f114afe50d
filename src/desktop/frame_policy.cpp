/*
 * Paces the drawing of plants by their progress through a passage. frameBudget turns a plant's
 * movement into a number of frames; frameWake plans the next wake with it, and frameDue decides at
 * a tick whether the plant is drawn. Both compare the current progress with the clock's
 * lastProgress, so that value must follow each draw or the plant stays due.
 */
#include "desktop/frame_policy.h"

#include <algorithm>
#include <cmath>

namespace verdany {
namespace {

constexpr double kLatestWake = 60;
constexpr double kDefaultCap = 30;
constexpr double kFewestFrames = 20;
constexpr double kWakeMargin = 0.001;
constexpr double kSettleWake = 5;
constexpr double kCycleWake = 0.25;
constexpr double kThrottle = 0.75;

// The slow step a progress lies in; without slow steps the whole passage is one.
double slowStep(double progress, double steps) {
    return steps > 0 ? std::floor(progress * steps) / steps : 0;
}

}  // namespace

double frameBudget(const FramePlant& plant, const FramePolicy& policy) {
    const double cap = policy.maxFps > 0 ? policy.maxFps : kDefaultCap;
    const double moving = plant.maxMove * policy.pixelScale * policy.zoom;
    // The cap wins over the floor: a passage of 0.5 s at 30 frames a second gets 15 frames, not
    // 20. One of 10 s moving 200 pixels gets 200, below its cap of 300.
    return std::min(plant.clock.cycleDuration * cap, std::max(kFewestFrames, moving));
}

double frameWake(std::span<const FramePlant> plants, const FramePolicy& policy, const CycleOutlook& cycle,
                 double now) {
    double wake = now + kLatestWake;
    bool allFinished = true;
    for (const FramePlant& plant : plants) {
        const PlantClock& clock = plant.clock;
        const double p = clock.progress(now);
        const double last = clock.lastProgress;
        if (p < 1) allFinished = false;
        if (clock.runs() && p < 1) {
            const double b = std::max(frameBudget(plant, policy), 1.0);
            double target = last + 1 / b;
            // The still wood of a flat plant changes at slow steps; the plan never skips one.
            if (!plant.drawn3D && policy.slowPerCycle > 0)
                target = std::min(target, (std::floor(last * policy.slowPerCycle) + 1) / policy.slowPerCycle);
            double at = clock.cycleStart + clock.cycleDuration * std::min(target, 1.0) + kWakeMargin;
            // When the last progress is negative or ahead of the current one, or the planned time
            // has already passed, the plan counts one frame's length from now, so the wake still
            // lies ahead.
            if (last < 0 || p < last || at <= now) at = now + clock.cycleDuration / b;
            wake = std::min(wake, at);
        } else if (p != last) {
            wake = std::min(wake, now + kSettleWake);
        }
    }
    if (cycle.canStart && !plants.empty()) {
        if (now < cycle.holdUntil) {
            wake = std::min(wake, cycle.holdUntil + kWakeMargin);
        } else if (allFinished) {
            wake = std::min(wake, now + kCycleWake);
        }
    }
    return wake;
}

bool frameDue(const FramePlant& plant, const FramePolicy& policy, double now) {
    const double p = plant.clock.progress(now);
    const double last = plant.clock.lastProgress;
    if (p == last) return false;
    if (plant.clock.runs() && p < 1 && p > last) {
        const bool throttled =
            plant.drawn3D || slowStep(p, policy.slowPerCycle) == slowStep(last, policy.slowPerCycle);
        const double b = frameBudget(plant, policy);
        // With a budget of 200 the progress must grow by 0.00375. Asking for less than a whole
        // frame lets a tick that comes a little early still draw.
        const double least = b <= 1 ? kThrottle : kThrottle / b;
        if (throttled && p - last < least) return false;
    }
    return true;
}

}  // namespace verdany
