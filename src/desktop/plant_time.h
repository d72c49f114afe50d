#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/lifetime.h"
#include "desktop/next_scene.h"
#include "desktop/passage.h"
#include "desktop/plant_info.h"
#include "desktop/speed.h"
#include "platform/main_thread.h"
#include "platform/setting.h"

namespace verdany {

class Desk;
class DesktopScreen;
class GardenSlot;
class PendingJobs;
class Plant;
class PlantWindows;
class SerialQueue;
class Settings;
class WorkThreads;

// Plant time: the speed, the turbo, time held by a cutting tool, the cycle that survives a restart, the
// pause while the screen is off, and the growth cycle of all plants. Main thread; the growth itself runs
// on the work queue.
class PlantTime {
public:
    // Turbo cycles still to run, and when the turbo last started (seconds since the reference date).
    static constexpr Setting<int64_t> turboCyclesSetting{
        "turboCicli", 0, {.least = 0, .most = Turbo::cycles}};
    static constexpr Setting<double> turboLastSetting{"turboUltimo", 0};
    // Screen-on seconds left in the cycle that ran when the application quit; never more than the
    // longest cycle, and at a launch never more than the cycle of the speed it starts with.
    static constexpr Setting<double> cycleRemainingSetting{
        "cicloResiduo", 0, {.least = 0, .most = Speed::naturalSeconds}};
    // Natural speed runs faster until this time, so that a new plant is seen growing.
    static constexpr Setting<double> fastStartUntilSetting{"partenzaVeloceFino", 0};

    struct Services {
        Desk& desk;
        const DesktopScreen& screen;
        PlantWindows& windows;
        GardenSlot& garden;
        SerialQueue& work;
        PendingJobs& jobs;
        // Where the speed, the turbo and the cycle left at quit are kept.
        Settings& settings;
        std::function<double()> clock;
        // Runs a job on the main thread some seconds of `clock` later.
        std::function<void(double, std::function<void()>)> after = onMainThreadAfter;
    };
    explicit PlantTime(Services services);

    // The effective speed: the chosen one, natural speed running three times faster during the fast start.
    Speed speed() const;
    int64_t speedIndex() const { return speedIndex_; }
    // The last speed that was not stopped.
    int64_t lastRunning() const { return lastRunning_; }
    // Chooses speed `index` (stopping a running turbo) and moves every plant's clock to the new pace.
    void setSpeed(int64_t index);
    // Twenty cycles of 3 s, once every 86400 s of wall-clock time.
    void startTurbo();
    // Starts the next growth cycle of all plants when it is due: its work starts a little before the
    // plants finish their passages, by as long as the last cycle's work took and a half again, and its
    // scenes go in when the passages end, so that cycles keep their speed while the machine keeps up.
    void startCycleIfPlaying(bool force);
    // When the work of the next growth cycle is due to start, as seen at `t`; none while a passage
    // stands still short of its end. The frame timer wakes for it.
    std::optional<double> cycleStartsAt(double t) const;
    // A cycle whose scenes wait for the plants' passages to end goes in now: something else is about
    // to change what the plants show, and must find the cycle in.
    void installHeldCycle();
    // Every plant whose passage has ended gives up its start states on the work queue, once a passage:
    // they serve only scenes that keep a running passage. Only while no scene job is in flight, so that
    // what is given up belongs to the installed scenes, and while the screen is on, when passages end
    // for good.
    void giveUpSettledStarts();
    // Developer step of n cycles at once, shown as one morph.
    void advance(int64_t n);
    // Holds plant time (a cutting tool in use) or releases it.
    void holdTime(bool on);
    bool timeHeld() const { return timeHeld_; }
    // Holds the next cycle back until `until`, seconds since the reference date.
    void holdCyclesUntil(double until) { holdUntil_ = until; }
    double holdUntil() const { return holdUntil_; }
    // Stores the screen-on seconds left in the running cycle ("cicloResiduo").
    void saveCycleRemaining();
    // Holds the next cycle back for the stored remaining seconds, at most one cycle of the current speed
    // (of the last running one while time stands still); at launch, after loading.
    void resumeCycle();
    // Records a screen or screen-saver change; an absent value is unchanged.
    void setScreen(std::optional<bool> asleep, std::optional<bool> saver);
    // Whether the display sleeps (the screen saver aside).
    bool screenAsleep() const { return screenAsleep_; }
    // Since when the screen is off or the screen saver runs; none while the screen is on.
    std::optional<double> screenOffSince() const { return screenOffSince_; }
    // n growth steps of every plant, on the work queue, installed on the main thread with `passage`
    // once plant time reaches `installAt` (at once when it has), or earlier when something else is about
    // to change what the plants show.
    void runCycles(int64_t n, Passage passage, double installAt = 0);
    // Whether a cycle could start now but for the plants' progress and the hold.
    bool cyclesCanStart() const;
    // From the start of the quit no cycle starts.
    void stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }
    // Milliseconds the scenes of the last cycle took.
    double sceneMs() const { return sceneMs_; }

    // A plant's clock moved or time stopped or started: frames are planned again.
    std::function<void()> onClocksChanged;
    // The chosen speed changed (the menu and the palette show it).
    std::function<void()> onSpeedChanged;
    // A cycle's scenes were installed.
    std::function<void()> onCycleInstalled;
    // A plant's shown model is the new cycle's, and its clock still runs the cycle that ended.
    std::function<void(Plant&)> onViewChanged;
    // The screen woke from sleep: its size and arrangement may have changed.
    std::function<void()> onScreenWoke;
    // Plant time runs again after the screen was off: the desktop icons may have moved meanwhile.
    std::function<void()> onTimeResumed;

private:
    // What the work stage of a growth cycle hands back for one plant.
    struct CycleResult {
        NextScene next;
        PlantInfo info;
    };

    void installCycle(const std::vector<std::shared_ptr<Plant>>& plants, std::vector<CycleResult>& results,
                      Passage passage);
    // The end of the passages the plants on the desk show at `t`, as `passagesEnd` says. Callers read
    // the clock once, which moves on between reads.
    std::optional<double> passagesEnd(double t) const;
    // Installs the held cycle once it is due, or asks to be woken when it will be.
    void installHeldCycleWhenDue();
    void resumeFromScreen();
    void announce(const std::function<void()>& handler) const;
    double now() const { return services_.clock(); }

    Services services_;
    int64_t speedIndex_;
    int64_t lastRunning_;
    double holdUntil_ = 0;
    bool timeHeld_ = false;
    bool screenAsleep_ = false;
    bool screenSaverOn_ = false;
    std::optional<double> screenOffSince_;
    bool stopped_ = false;
    double sceneMs_ = 0;
    // Plant-time seconds the last cycle's work took, from its start to its scenes' hand-over.
    double lastWorkSeconds_ = 0;
    // A cycle whose scenes are ready, waiting for the plants to end their passages; the wake-ups asked
    // for it, of which only the last counts.
    struct HeldCycle {
        std::function<void()> install;
        double due = 0;
    };
    std::optional<HeldCycle> held_;
    int64_t heldWakes_ = 0;
    // The threads that build a cycle's scenes beside the work queue, kept from one cycle to the next
    // with the drawing contexts they upload meshes and draw pictures in, whose shaders are then built
    // once, while cycles come often (`keepSceneThreads`); made again for the next cycle otherwise.
    // Shared with the cycle's work, which may outlive this object.
    std::shared_ptr<WorkThreads> sceneThreads_;
    Lifetime lifetime_;
};

}  // namespace verdany
