#include "desktop/frame_timer.h"

#include <algorithm>
#include <cmath>

#include <QTimer>

#include "desktop/desk.h"
#include "desktop/garden_hooks.h"
#include "desktop/plant.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"

namespace verdany {
namespace {

constexpr double kShortestInterval = 1.0 / 30;

}  // namespace

FrameTimer::FrameTimer(const Desk& desk, PlantWindows& windows, PlantTime& time, const GardenSlot& garden,
                       std::function<double()> clock)
    : desk_(desk), windows_(windows), time_(time), garden_(garden), clock_(std::move(clock)) {}

FrameTimer::~FrameTimer() = default;

FramePolicy FrameTimer::policy() const {
    const GardenHooks* garden = garden_.open();
    const DrawingOptions& options = windows_.options();
    return {.maxFps = options.maxFps,
            .pixelScale = windows_.pixelScale(),
            .zoom = garden ? garden->zoom() : 1.0,
            .slowPerCycle = options.slowPerCycle};
}

FramePlant FrameTimer::framePlant(const Plant& plant) const {
    return {.clock = plant.shown.clock,
            .maxMove = plant.shown.scene.maxMove,
            .drawn3D = windows_.active3D(plant)};
}

std::vector<FramePlant> FrameTimer::framePlants() const {
    std::vector<FramePlant> plants;
    for (const auto& plant : desk_.plants()) plants.push_back(framePlant(*plant));
    return plants;
}

double FrameTimer::wake(double now) const {
    // The next cycle's work starts a little before the plants end their passages: the timer wakes for it.
    const std::optional<double> startsAt = time_.cycleStartsAt(now);
    const CycleOutlook cycle{.canStart = time_.cyclesCanStart() && startsAt.has_value(),
                             .holdUntil = startsAt.value_or(time_.holdUntil())};
    return frameWake(framePlants(), policy(), cycle, now);
}

const QTimer* FrameTimer::armed() const {
    return timer_ && timer_->isActive() ? timer_.get() : nullptr;
}

void FrameTimer::stop() {
    stopped_ = true;
    if (timer_) timer_->stop();
}

void FrameTimer::schedule() {
    if (timer_) timer_->stop();
    if (time_.screenOffSince() || stopped_) return;
    const double t = clock_();
    const double interval = std::max(wake(t) - t, kShortestInterval);
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { tick(); });
    }
    // A coarse timer may move by 5 % of its interval, within the tenth (at most 5 s) that the plan
    // allows, so that the system can gather wake-ups.
    timer_->setTimerType(Qt::CoarseTimer);
    timer_->start(static_cast<int>(std::ceil(interval * 1000)));
}

void FrameTimer::tick() {
    const double t = clock_();
    if (!time_.screenOffSince()) {
        const FramePolicy pacing = policy();
        // Drawing never changes the list, but a garden's draw may; the copy keeps the loop safe.
        const std::span<const std::shared_ptr<Plant>> onDesk = desk_.plants();
        const std::vector<std::shared_ptr<Plant>> shown(onDesk.begin(), onDesk.end());
        for (const auto& plant : shown) {
            if (frameDue(framePlant(*plant), pacing, t)) windows_.draw(*plant);
        }
    }
    time_.giveUpSettledStarts();
    time_.startCycleIfPlaying(false);
    schedule();
}

}  // namespace verdany
