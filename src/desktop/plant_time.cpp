/*
 * Paces the passages the plants show and grows all plants together. startCycleIfPlaying decides
 * when a cycle is due; runCycles opens a job, gathers on the main thread what the work needs,
 * steps the models and builds the scenes on the work queue, then hands them back to the main
 * thread. There they wait in held_ until installHeldCycleWhenDue or installHeldCycle lets
 * installCycle put them in, and the job ends. Speed changes, the cutting hold and the screen pause
 * adjust the plants' clocks so that progress does not jump, and together with holdUntil_ and the
 * open jobs they decide whether the next cycle may start.
 */
#include "desktop/plant_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "base/c_format.h"
#include "base/elapsed.h"
#include "base/log.h"
#include "base/parallel_for.h"
#include "base/work_threads.h"
#include "desktop/cycle_pacing.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/garden_hooks.h"
#include "desktop/next_scene.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/plant_windows.h"
#include "desktop/prefs.h"
#include "desktop/shared_light.h"
#include "platform/gpu_device.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "platform/settings.h"
#include "render/plant3d_renderer.h"

namespace verdany {
namespace {

// Natural speed during the fast start.
const Speed kFastStart{"Naturale (partenza)", 4800};

}  // namespace

// The initializers after the first read services_, not the parameter, which has been moved from by
// then. This relies on services_ being declared before the other members in the class.
PlantTime::PlantTime(Services services)
    : services_(std::move(services)),
      speedIndex_(services_.settings.get(Prefs::speed)),
      lastRunning_(services_.settings.get(Prefs::lastRunning)) {}

// Handlers are optional, and calling an empty std::function would throw.
void PlantTime::announce(const std::function<void()>& handler) const {
    if (handler) handler();
}

// The result depends on the clock as well as on the index: natural speed turns into the fast
// start's 4800 s and back without setSpeed being called. Code that compares paces has to read the
// old one before it changes anything.
Speed PlantTime::speed() const {
    const Speed& chosen = Speed::at(speedIndex_);
    if (chosen.seconds == Speed::naturalSeconds && now() < services_.settings.get(fastStartUntilSetting))
        return kFastStart;
    return chosen;
}

// A cycle waiting in held_ still has its job open, since the job ends only in the install step.
// The job count therefore keeps a second cycle from starting on top of a waiting one.
bool PlantTime::cyclesCanStart() const {
    return !stopped_ && services_.jobs.count() == 0 && !timeHeld_ && !screenOffSince_ &&
           !services_.desk.empty() && speed().seconds > 0;
}

void PlantTime::setSpeed(int64_t index) {
    const double t = now();
    const double old = speed().seconds;
    // A turbo is running while turboBack holds a speed index, and -1 means none. Because any speed
    // change clears it here, startTurbo can record it only after its own call to setSpeed.
    if (services_.settings.get(Prefs::turboBack) >= 0) {
        services_.settings.set(Prefs::turboBack, -1);
        log("turbo fermato");
    }
    speedIndex_ = index;
    const double pace = speed().seconds;
    // The rest of the hold shrinks or grows with the pace: 1200 s left at 4800 s a cycle become
    // 1200 * 3 / 4800 = 0.75 s at 3 s a cycle. When either speed is stopped there is no ratio to
    // apply, and the hold keeps its end.
    if (t < holdUntil_ && old > 0 && pace > 0) holdUntil_ = t + (holdUntil_ - t) * pace / old;
    services_.settings.set(Prefs::speed, index);

    for (const auto& plant : services_.desk.plants()) {
        PlantClock clock = plant->shown.clock;
        // Progress is measured on the old clock and kept across the change. A passage at 0.25 that
        // moves to a pace of 4800 s is restarted as if it had begun 1200 s ago, so the picture
        // does not jump.
        const double p = clock.progress(t);
        if (timeHeld_) {
            // While time is held the clock stays frozen and takes only the new duration, which
            // holdTime uses to restart it on release.
            if (pace > 0 && p < 1 && clock.cycleDuration > 2) clock.cycleDuration = pace;
        } else if (pace <= 0) {
            if (p < 1) clock.frozenProgress = p;
        } else if (p < 1 && (!clock.runs() || clock.cycleDuration > 2)) {
            // A morph of 2 s or less keeps its own clock; finished plants wait for the next cycle.
            clock.start(t - p * pace, pace);
        }
        services_.windows.setClock(*plant, clock);
    }

    // A held cycle follows the passages to their new ends, or goes in now that they stand still.
    installHeldCycleWhenDue();
    if (speed().seconds > 0) {
        lastRunning_ = index;
        services_.settings.set(Prefs::lastRunning, index);
        startCycleIfPlaying(false);
    }
    log("velocità: " + speed().label);
    announce(onSpeedChanged);
    announce(onClocksChanged);
}

void PlantTime::startTurbo() {
    const double last = services_.settings.get(turboLastSetting);
    // The wait is over once last + every is no later than now: with every at 86400 s, a turbo
    // started 86399 s ago leaves 1 s and is refused. Written as a negated comparison, a stored NaN
    // is refused too. A turbo already running is not restarted.
    if (!(last + Turbo::every - now() <= 0) || services_.settings.get(Prefs::turboBack) >= 0) return;
    const int64_t back = speedIndex_;
    // The speed changes before the turbo is recorded, so the cycle it may start is not counted.
    setSpeed(Turbo::speedIndex());
    services_.settings.set(Prefs::turboBack, back);
    services_.settings.set(turboCyclesSetting, Turbo::cycles);
    services_.settings.set(turboLastSetting, now());
    log(cFormat("turbo: %lld cicli da 3 s", static_cast<long long>(Turbo::cycles)));
    // setSpeed has announced the speed already, but before turboBack was set; listeners are told
    // again now that the turbo is on record.
    announce(onSpeedChanged);
}

std::optional<double> PlantTime::passagesEnd(double t) const {
    std::vector<PlantClock> clocks;
    for (const auto& plant : services_.desk.plants()) clocks.push_back(plant->shown.clock);
    // The qualifier is needed: inside the class the member's name hides the free function, and the
    // call would look for the member.
    return verdany::passagesEnd(clocks, t);
}

std::optional<double> PlantTime::cycleStartsAt(double t) const {
    const std::optional<double> end = passagesEnd(t);
    if (!end) return std::nullopt;
    // The lead is taken off the passages' end only, never off the hold. With passages ending at
    // 110, a lead of 3 and a hold until 100, work starts at 107; with a hold until 109 it starts
    // at 109.
    return std::max(holdUntil_, *end - cycleLead(lastWorkSeconds_, speed().seconds));
}

void PlantTime::startCycleIfPlaying(bool /*force*/) {
    if (!cyclesCanStart()) return;
    const double t = now();
    const std::optional<double> startsAt = cycleStartsAt(t);
    if (!startsAt || t < *startsAt) return;
    // The end has a value here, because cycleStartsAt found one for the same t. The work starts
    // early, but its scenes are due at the full end: started at 107, installed at 110.
    const double due = std::max(holdUntil_, *passagesEnd(t));
    if (services_.settings.get(Prefs::turboBack) >= 0) {
        const int64_t left = services_.settings.get(turboCyclesSetting);
        // The count goes down as each cycle starts, so a count of 1 still runs one cycle and
        // leaves 0. The next due call finds 0 and restores the earlier speed instead.
        if (left < 1) {
            const int64_t back = services_.settings.get(Prefs::turboBack);
            // Cleared before setSpeed, which calls this method again: the nested call then finds
            // no turbo and may start a cycle at the restored speed. That is why this call returns
            // without running one itself.
            services_.settings.set(Prefs::turboBack, -1);
            log("turbo finito");
            setSpeed(back);
            return;
        }
        services_.settings.set(turboCyclesSetting, left - 1);
    }
    runCycles(1, Passage::cycle(speed().seconds), due);
}

void PlantTime::giveUpSettledStarts() {
    if (services_.jobs.count() != 0 || screenOffSince_) return;
    const double t = now();
    std::vector<std::shared_ptr<Plant>> settled;
    for (const auto& plant : services_.desk.plants()) {
        if (!plant->shown.startKept || plant->shown.clock.progress(t) < 1) continue;
        services_.windows.giveUpStart(*plant);
        settled.push_back(plant);
    }
    if (settled.empty()) return;
    // The growth states belong to the work queue, so they are settled there, behind the jobs
    // already queued. The captured pointers keep the plants alive until then, even if they leave
    // the desk.
    services_.work.async([settled] {
        for (const auto& plant : settled) settlePassage(plant->growth);
    });
    services_.windows.releaseFreedMemory();
}

void PlantTime::advance(int64_t n) {
    if (timeHeld_ || services_.jobs.count() != 0) return;
    const double t = now();
    double latest = 0;
    for (const auto& plant : services_.desk.plants()) {
        const PlantClock& clock = plant->shown.clock;
        if (clock.runs() && clock.progress(t) < 1)
            latest = std::max(latest, clock.cycleStart + clock.cycleDuration);
    }
    // The short morph replaces the running passages, but the next regular cycle still waits until
    // they would have ended. A passage begun at 100 that lasts 50 s holds cycles back until 150,
    // even if the morph is over at 121.
    holdUntil_ = std::max(holdUntil_, latest);
    runCycles(n, Passage::morph(n == 1 ? 1 : 3));
}

void PlantTime::holdTime(bool on) {
    // Repeating the current state does nothing, so a second release cannot restart the clocks. The
    // flag is set before the held cycle goes in below, because installCycle reads it to freeze the
    // new passages at 0.
    if (on == timeHeld_) return;
    timeHeld_ = on;
    const double t = now();
    for (const auto& plant : services_.desk.plants()) {
        PlantClock clock = plant->shown.clock;
        if (on && clock.runs()) {
            const double p = clock.progress(t);
            if (p < 1) clock.frozenProgress = p;
        } else if (!on && !clock.runs()) {
            const double p = *clock.frozenProgress;
            // The start is set back by the part already shown: frozen at 0.4 of 50 s, the passage
            // restarts as if begun 20 s ago. With the speed stopped it stays frozen, and setSpeed
            // sets it going later.
            if (p < 1 && speed().seconds > 0) clock.start(t - p * clock.cycleDuration, clock.cycleDuration);
        }
        services_.windows.setClock(*plant, clock);
    }
    log(on ? "tempo fermo (attrezzo di taglio)" : "il tempo scorre");
    // The cutting tool works on what the plants show: a held cycle goes in first.
    if (on) installHeldCycle();
    if (!on) startCycleIfPlaying(false);
    announce(onClocksChanged);
}

void PlantTime::saveCycleRemaining() {
    // Time stands still while the screen is off.
    const double ref = screenOffSince_.value_or(now());
    double remaining = std::max(0.0, holdUntil_ - ref);
    for (const auto& plant : services_.desk.plants()) {
        const PlantClock& clock = plant->shown.clock;
        // The longest remainder among the plants and the hold is stored. A passage at 0.25 of 4800
        // s leaves 3600 s; a frozen one counts by its frozen progress.
        remaining = std::max(remaining, (1 - clock.progress(ref)) * clock.cycleDuration);
    }
    services_.settings.set(cycleRemainingSetting, remaining);
}

void PlantTime::resumeCycle() {
    // What was stored by another speed, or by hand, never holds time longer than a cycle lasts now.
    const double cycle = speed().seconds > 0 ? speed().seconds : Speed::at(lastRunning_).seconds;
    // A stored 6000 s is cut to 4800 s when a cycle lasts 4800 s. The negated test below turns
    // away zero and NaN alike.
    const double remaining = std::min(services_.settings.get(cycleRemainingSetting), cycle);
    if (services_.desk.empty() || !(remaining > 0)) return;
    holdUntil_ = now() + remaining;
    log(cFormat("ciclo ripreso: mancano %.0f s di schermo acceso", remaining));
}

void PlantTime::setScreen(std::optional<bool> asleep, std::optional<bool> saver) {
    if (asleep && *asleep != screenAsleep_) {
        screenAsleep_ = *asleep;
        log(std::string("schermo ") + (screenAsleep_ ? "spento" : "acceso"));
    }
    if (saver && *saver != screenSaverOn_) {
        screenSaverOn_ = *saver;
        log(std::string("screensaver ") + (screenSaverOn_ ? "avviato" : "finito"));
    }
    if (screenAsleep_ || screenSaverOn_) {
        // Display sleep and screen saver can overlap. Only the first of them sets the moment, and
        // time resumes when both are over, so the pause is counted once from its true beginning.
        if (!screenOffSince_) {
            screenOffSince_ = now();
            log("tempo delle piante fermo");
            announce(onClocksChanged);
        }
    } else {
        resumeFromScreen();
    }
    if (asleep && !*asleep) announce(onScreenWoke);
}

void PlantTime::resumeFromScreen() {
    if (!screenOffSince_) return;
    const double off = *screenOffSince_;
    // Cleared before startCycleIfPlaying below, which refuses to start a cycle while this is set.
    screenOffSince_.reset();
    const double pause = std::max(0.0, now() - off);
    for (const auto& plant : services_.desk.plants()) {
        PlantClock clock = plant->shown.clock;
        if (!clock.runs()) continue;
        // Moving the start by the pause keeps the time elapsed. A passage begun at 100, stopped at
        // 130 and resumed at 190 now starts at 160 and has still run 30 s.
        clock.cycleStart += pause;
        services_.windows.setClock(*plant, clock);
    }
    // A hold that had already run out when the screen went off is left alone; shifting it could
    // delay the next cycle for nothing. The fast start's end follows the same rule.
    if (off < holdUntil_) holdUntil_ += pause;
    const double fastUntil = services_.settings.get(fastStartUntilSetting);
    if (off < fastUntil) services_.settings.set(fastStartUntilSetting, fastUntil + pause);
    log(cFormat("il tempo delle piante riparte dopo %.0f s di pausa", pause));
    startCycleIfPlaying(false);
    announce(onClocksChanged);
    announce(onTimeResumed);
}

void PlantTime::installHeldCycle() {
    if (!held_) return;
    // The closure is taken out and held_ emptied before it runs, because its announcements may
    // lead back here and must not find the same cycle again.
    const std::function<void()> install = std::move(held_->install);
    held_.reset();
    install();
}

void PlantTime::installHeldCycleWhenDue() {
    if (!held_) return;
    const double t = now();
    // A cycle timed to the passages' end follows them where a change of speed moves it; passages that
    // stand still end only when time runs again, and what the plants show waits no longer.
    const std::optional<double> end = held_->due > 0 ? passagesEnd(t) : std::nullopt;
    const double due = end ? std::max(held_->due, *end) : t;
    if (stopped_ || due <= t) {
        installHeldCycle();
        return;
    }
    held_->due = due;
    // The wake-up checks again rather than installing outright, since the passages may have moved
    // meanwhile. Each request takes a new number, so after a fifth request the fourth wakes and
    // does nothing.
    services_.after(due - t, [this, alive = lifetime_.token(), wake = ++heldWakes_] {
        if (alive.expired() || wake != heldWakes_) return;
        installHeldCycleWhenDue();
    });
}

void PlantTime::runCycles(int64_t n, Passage passage, double installAt) {
    std::shared_ptr<PendingJobs::Job> job = services_.jobs.begin();
    const std::span<const std::shared_ptr<Plant>> onDesk = services_.desk.plants();
    // The work keeps its own list of owning pointers, because the desk may gain or lose plants
    // while the cycle runs.
    std::vector<std::shared_ptr<Plant>> snapshot(onDesk.begin(), onDesk.end());
    for (const auto& plant : snapshot) plant->unsaved = true;
    SerialQueue& work = services_.work;
    const double started = now();
    const Size shownOn = services_.screen.size();
    const MeshDetail detail = Plant3DRenderer::meshDetail(services_.windows.pixelScale(),
                                                          Rect{0, 0, shownOn.width, shownOn.height});
    const SolidMesh solidMesh = services_.windows.options().use3D ? SolidMesh::made : SolidMesh::none;
    if (!sceneThreads_) sceneThreads_ = std::make_shared<WorkThreads>(halfTheCores() - 1);
    auto aheads = std::make_shared<std::vector<PlantWindows::MeshAhead>>();
    for (const auto& plant : snapshot) aheads->push_back(services_.windows.meshAhead(*plant));
    // Screen, window and settings values are read here, on the main thread, and travel as copies.
    // The work itself does not touch this object; it only passes the pointer on to the main-thread
    // step, which checks the lifetime token first.
    work.async([this, alive = lifetime_.token(), job, snapshot, n, passage, screen = services_.screen.size(),
                top = services_.screen.topBar(), weights = SharedLight::weights(services_.settings), detail,
                depthShade = services_.windows.options().depthShade, solidMesh, aheads, started, installAt,
                threads = sceneThreads_, &work] {
        std::vector<double> modelMs(snapshot.size(), 0.0);
        double modelTotal = 0;
        double lightTotal = 0;
        for (int64_t i = 0; i < n; ++i) {
            const auto lightStart = std::chrono::steady_clock::now();
            // Light is shared among all plants before any of them takes this step, so the order of
            // the plants does not matter, and each further step sees the growth of the one before.
            SharedLight::share(snapshot, screen, top, weights);
            lightTotal += millisecondsSince(lightStart);
            for (size_t k = 0; k < snapshot.size(); ++k) {
                Plant& plant = *snapshot[k];
                const PotKind pot = plant.pot();
                plant.growth.model.potCapacity = pot.capacity;
                plant.growth.model.potSize = Size{pot.width + 8, pot.height + 2};
                const auto start = std::chrono::steady_clock::now();
                plant.growth.model.step(plant.growth.light);
                const double ms = millisecondsSince(start);
                modelMs[k] += ms;
                modelTotal += ms;
            }
        }
        // One history record is asked for per plant after all n steps, not one per step.
        for (const auto& plant : snapshot) recordHistory(work, plant, HistoryKind::cycle);

        const auto sceneStart = std::chrono::steady_clock::now();
        // Each plant's scene reads and writes only that plant's growth, so the plants' scenes are built
        // side by side: the cycle waits for the largest, not for their sum.
        std::vector<std::optional<NextScene>> scenes(snapshot.size());
        threads->forEach(snapshot.size(), [&](size_t k) {
            scenes[k].emplace(nextScene(snapshot[k]->growth, Passage::cycle(passage.seconds), nullptr, false,
                                        detail, depthShade, solidMesh));
            // Uploaded here, the mesh is no work of the main thread's, which installs it, nor are the
            // pictures its first frame would draw.
            PlantWindows::MeshAhead& ahead = (*aheads)[k];
            if (scenes[k]->mesh) {
                scenes[k]->meshBuffers = ahead.twin ? ahead.twin->uploadAhead(*scenes[k]->mesh, ahead.sight)
                                                    : Plant3DRenderer::upload(*scenes[k]->mesh);
            }
            // Its targets go with this thread's context.
            ahead.twin.reset();
        });
        // Held through a shared pointer because a std::function must be copyable and copies have
        // to see the same results. Installing moves the scenes and views out, so the results serve
        // for one installation.
        auto results = std::make_shared<std::vector<CycleResult>>();
        for (size_t k = 0; k < snapshot.size(); ++k)
            results->push_back({std::move(*scenes[k]), snapshot[k]->makeInfo(screen, top)});
        const double sceneTotal = millisecondsSince(sceneStart);

        onMainThread([this, alive, job, snapshot, n, passage, results, modelMs, modelTotal, lightTotal,
                      sceneTotal, started, installAt] {
            if (alive.expired()) return;
            // Measured from the request, so time spent queued behind other work counts too;
            // cycleStartsAt draws the next cycle's lead from it.
            lastWorkSeconds_ = now() - started;
            // Until the plants end their passages, the cycle's scenes wait here.
            auto install = [this, job, snapshot, n, passage, results, modelMs, modelTotal, lightTotal,
                            sceneTotal] {
                // The job ends after the scenes are in and before the announcements, so a handler
                // that asks for the next cycle finds the new clocks and no open job from this one.
                installCycle(snapshot, *results, passage);
                sceneMs_ = sceneTotal;
                job->end();

                int64_t cycle = 0;
                std::string parts;
                for (size_t k = 0; k < snapshot.size(); ++k) {
                    cycle = std::max(cycle, (*results)[k].info.cycle);
                    if (!parts.empty()) parts += ", ";
                    parts += cFormat("%s %lld nodi %.0f ms", snapshot[k]->shownName().c_str(),
                                     static_cast<long long>((*results)[k].info.alive), modelMs[k]);
                }
                const std::string prefix = n == 1 ? "" : cFormat("+%lld cicli, ", static_cast<long long>(n));
                log(cFormat(
                    "%spasso %lld, %lld piante: modelli %.0f ms, luce comune %.0f ms, scene %.0f ms; %s",
                    prefix.c_str(), static_cast<long long>(cycle), static_cast<long long>(snapshot.size()),
                    modelTotal, lightTotal, sceneTotal, parts.c_str()));
                announce(onCycleInstalled);
                announce(onClocksChanged);
            };
            // held_ has room for one cycle. Overwriting a waiting one would lose its scenes and
            // leave its job open, so it goes in first.
            installHeldCycle();
            // While they wait, the plants' frames draw ahead what the new scenes' first frames need.
            for (size_t k = 0; k < snapshot.size(); ++k)
                if (services_.desk.contains(snapshot[k]))
                    services_.windows.loadAhead(*snapshot[k], (*results)[k].next.scene);
            // Set only after the frames have been given the scenes to draw ahead, since a cycle
            // that is already due is installed by the next call, which moves those scenes away.
            held_ = HeldCycle{.install = std::move(install), .due = installAt};
            installHeldCycleWhenDue();
        });
    });
}

void PlantTime::installCycle(const std::vector<std::shared_ptr<Plant>>& plants,
                             std::vector<CycleResult>& results, Passage passage) {
    PlantWindows& windows = services_.windows;
    // One reading of the clock serves every plant, so their passages start and end together.
    const double t = now();
    for (size_t k = 0; k < plants.size(); ++k) {
        Plant& plant = *plants[k];
        CycleResult& result = results[k];
        windows.setMesh3(plant, result.next.mesh, false, result.next.meshBuffers.get());
        plant.setInfo(result.info);
        windows.showModel(plant, std::move(result.next.view));
        // Called between the new model and the new clock, so the handler can still read where the
        // old passage stood.
        if (onViewChanged) onViewChanged(plant);
        PlantClock clock = plant.shown.clock;
        clock.start(t, passage.seconds);
        if (timeHeld_) clock.frozenProgress = 0.0;
        windows.setClock(plant, clock);
        // A plant taken off the desktop while the cycle ran grew, but is not put back on screen.
        if (services_.desk.contains(plants[k])) windows.install(plant, std::move(result.next.scene));
    }
    if (GardenHooks* garden = services_.garden.open()) garden->clearUndo();
    if (sceneThreads_ && keepSceneThreads(speed().seconds)) {
        // The replaced meshes that the scene threads uploaded are theirs to let go of before their next.
        // The heap they free into is the work queue's to trim, for every thread at once.
        sceneThreads_->runOnEach([] {
            if (GpuDevice* device = GpuDevice::shared()) device->releaseBuffersDeletedElsewhere();
        });
    } else if (sceneThreads_) {
        // Their contexts end with them, on the work queue, and the heap given back there next has
        // what they held.
        services_.work.async([threads = std::move(sceneThreads_)] {});
    }
    windows.releaseFreedMemory(!keepWritingBuffers(speed().seconds));
}

}  // namespace verdany
