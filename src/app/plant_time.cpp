// Plant time: the speeds, the turbo, held time, the cycle that survives a restart, the screen pause and
// the growth cycle of all plants.

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QPointer>

#include "app/app_delegate.h"
#include "base/c_format.h"
#include "base/elapsed.h"
#include "base/log.h"
#include "app/plant.h"
#include "app/plant_history.h"
#include "app/prefs.h"
#include "app/scene_update.h"
#include "platform/defaults_store.h"
#include "platform/main_thread.h"

namespace verdany {
namespace {

DefaultsStore& defaults() {
    return DefaultsStore::standard();
}

// Natural speed during the fast start.
const Speed kFastStart{"Naturale (partenza)", 4800};

}  // namespace

// The index is clamped, so 20 reads entry 14 and -1 reads entry 0. While the fast start lasts, the
// speed of 14400 s is replaced by the one of 4800 s, though `speedIndex` keeps the user's choice.
Speed AppDelegate::speed() const {
    const Speed& chosen = Speed::all()[std::clamp<int64_t>(speedIndex, 0, 14)];
    if (chosen.seconds == 14400 && now() < Prefs::doubleValue("partenzaVeloceFino", 0)) return kFastStart;
    return chosen;
}

// Changes the pace without a jump: each plant keeps the progress it has and only the rest of its
// cycle runs faster or slower.
void AppDelegate::setSpeed(int64_t index) {
    const double t = now();
    // Read before `speedIndex` changes, as the hold below is rescaled by the ratio of the two
    // paces.
    const double old = speed().seconds;
    // A return index of 0 or more means a turbo is running; choosing a speed ends it.
    if (Prefs::turboBack() >= 0) {
        defaults().set("turboRitorno", int64_t{-1});
        log("turbo fermato");
    }
    speedIndex = index;
    const double pace = speed().seconds;
    // The wait shrinks or grows with the pace: 600 s left at 14400 s become 200 s at 4800 s. A
    // stopped speed on either side gives no ratio, so the hold stays as it is.
    if (t < cycleHoldUntil && old > 0 && pace > 0) cycleHoldUntil = t + (cycleHoldUntil - t) * pace / old;
    defaults().set("speed", index);

    for (const auto& plant : plants) {
        const double p = plant->progress(t);
        if (timeHeld) {
            // Held plants stay frozen and take only the new duration, from which `holdTime` works
            // out their start on release.
            if (pace > 0 && p < 1 && plant->cycleDuration > 2) plant->cycleDuration = pace;
        } else if (pace <= 0) {
            if (p < 1) plant->frozenProgress = p;
        } else if (p < 1 && (!plant->runs() || plant->cycleDuration > 2)) {
            // A morph of 2 s or less keeps its own clock; finished plants wait for the next cycle.
            plant->cycleStart = t - p * pace;
            // With the start set back by `p * pace`, a plant at 0.25 that goes to 4800 s seems to
            // have begun 1200 s ago and still stands at 0.25.
            plant->cycleDuration = pace;
            plant->frozenProgress.reset();
        }
    }

    if (speed().seconds > 0) {
        // Only a speed that runs is remembered here; a stopped one leaves the last running index
        // in place.
        lastRunning = index;
        defaults().set("lastRunning", index);
        startCycleIfPlaying(false);
    }
    log("velocità: " + speed().label);
    if (garden) garden->refreshPalette();
    rebuildMenu();
    scheduleFrame();
}

void AppDelegate::startTurbo() {
    const double last = Prefs::doubleValue("turboUltimo", 0);
    // The negated comparison also turns away a NaN, which a plain `> 0` would let through.
    if (!(last + Turbo::every - now() <= 0) || Prefs::turboBack() >= 0) return;
    const int64_t back = speedIndex;
    // The speed changes before the turbo is recorded, so the cycle it may start is not counted.
    setSpeed(Turbo::speedIndex());
    // Stored after `setSpeed`, which would otherwise see a running turbo and stop it.
    defaults().set("turboRitorno", back);
    defaults().set("turboCicli", Turbo::cycles);
    defaults().set("turboUltimo", now());
    log(cFormat("turbo: %lld cicli da 3 s", static_cast<long long>(Turbo::cycles)));
    // Repeated because the refresh inside `setSpeed` ran before the turbo was recorded.
    if (garden) garden->refreshPalette();
}

// Starts the next cycle for all plants together, and only when nothing holds it back. Callers may
// therefore try it whenever one of the conditions may have changed.
void AppDelegate::startCycleIfPlaying(bool /*force*/) {
    if (quitting || pending() != 0 || timeHeld || screenOffSince || plants.empty()) return;
    if (speed().seconds <= 0) return;
    const double t = now();
    if (t < cycleHoldUntil) return;
    // One unfinished plant, even a frozen one, makes all the others wait.
    for (const auto& plant : plants) {
        if (plant->progress(t) < 1) return;
    }
    if (Prefs::turboBack() >= 0) {
        const int64_t left = Prefs::intValue("turboCicli", 0);
        // With 2 cycles left, two calls start one each and leave 0; the third finds none and goes
        // back to the earlier speed.
        if (left < 1) {
            const int64_t back = Prefs::turboBack();
            // Cleared before `setSpeed`, which would otherwise log the turbo as stopped.
            // `setSpeed` may itself start the next cycle, hence the return right after it.
            defaults().set("turboRitorno", int64_t{-1});
            log("turbo finito");
            setSpeed(back);
            return;
        }
        defaults().set("turboCicli", left - 1);
    }
    runCycles(1, Passage::cycle(speed().seconds));
}

// Grows the plants by `n` steps out of turn and shows the result in one short morph, however many
// steps there are.
void AppDelegate::advance(int64_t n) {
    if (timeHeld || pending() != 0) return;
    const double t = now();
    double latest = 0;
    for (const auto& plant : plants) {
        if (plant->runs() && plant->progress(t) < 1)
            latest = std::max(latest, plant->cycleStart + plant->cycleDuration);
    }
    // The end of the cycle that was running is kept as a hold, so stepping by hand does not bring
    // the next cycle forward: 1000 s into 4800 s, it still waits 3800 s. With no plant running,
    // `latest` is 0 and the old hold stands.
    cycleHoldUntil = std::max(cycleHoldUntil, latest);
    runCycles(n, Passage::morph(n == 1 ? 1 : 3));
}

// Freezes each unfinished plant where it is, and on release moves its start so that it goes on
// from there. At a stopped speed the plants stay frozen until `setSpeed` lets them run.
void AppDelegate::holdTime(bool on) {
    if (on == timeHeld) return;
    timeHeld = on;
    const double t = now();
    for (const auto& plant : plants) {
        if (on && plant->runs()) {
            const double p = plant->progress(t);
            if (p < 1) plant->frozenProgress = p;
        } else if (!on && !plant->runs()) {
            const double p = *plant->frozenProgress;
            if (p < 1 && speed().seconds > 0) {
                // A plant frozen at 0.5 of 4800 s gets a start 2400 s in the past.
                plant->cycleStart = t - p * plant->cycleDuration;
                plant->frozenProgress.reset();
            }
        }
    }
    log(on ? "tempo fermo (attrezzo di taglio)" : "il tempo scorre");
    if (!on) startCycleIfPlaying(false);
    scheduleFrame();
}

void AppDelegate::saveCycleRemaining() {
    // Time stands still while the screen is off.
    const double ref = screenOffSince.value_or(now());
    double remaining = std::max(0.0, cycleHoldUntil - ref);
    // The longest wait wins: a plant at 0.75 of 4800 s has 1200 s to go, and a longer hold
    // outweighs it.
    for (const auto& plant : plants)
        remaining = std::max(remaining, (1 - plant->progress(ref)) * plant->cycleDuration);
    defaults().set("cicloResiduo", remaining);
}

// Restores only the wait, as a hold, and not the plants' progress; `startCycleIfPlaying` starts
// nothing until it is over.
void AppDelegate::resumeCycle() {
    const double remaining = Prefs::doubleValue("cicloResiduo", 0);
    if (plants.empty() || !(remaining > 0)) return;
    cycleHoldUntil = now() + remaining;
    log(cFormat("ciclo ripreso: mancano %.0f s di schermo acceso", remaining));
}

// An empty argument leaves that state as it was, so each event reports only what it knows.
void AppDelegate::setScreen(std::optional<bool> asleep, std::optional<bool> saver) {
    if (asleep && *asleep != screenAsleep) {
        screenAsleep = *asleep;
        log(std::string("schermo ") + (screenAsleep ? "spento" : "acceso"));
    }
    if (saver && *saver != screenSaverOn) {
        screenSaverOn = *saver;
        log(std::string("screensaver ") + (screenSaverOn ? "avviato" : "finito"));
    }
    if (screenAsleep || screenSaverOn) {
        // Keeps the first moment: a screen that sleeps during the screensaver does not start the
        // pause anew, and time resumes only when both are over.
        if (!screenOffSince) {
            screenOffSince = now();
            log("tempo delle piante fermo");
            scheduleFrame();
        }
    } else {
        resumeFromScreen();
    }
    if (asleep && !*asleep) screenChanged();
}

void AppDelegate::resumeFromScreen() {
    if (!screenOffSince) return;
    const double off = *screenOffSince;
    // Cleared first, as `startCycleIfPlaying` below does nothing while it is set.
    screenOffSince.reset();
    // Never negative, even if the clock was set back during the pause.
    const double pause = std::max(0.0, now() - off);
    for (const auto& plant : plants) {
        // Moving the start by the pause leaves the progress where it was when the screen went off.
        // Frozen plants do not follow the clock and need no shift.
        if (plant->runs()) plant->cycleStart += pause;
    }
    // Only a hold still open when the screen went off is extended: off at 5000 with a hold until
    // 5300, a 600 s pause moves it to 5900, again 300 s away.
    if (off < cycleHoldUntil) cycleHoldUntil += pause;
    const double fastUntil = Prefs::doubleValue("partenzaVeloceFino", 0);
    if (off < fastUntil) defaults().set("partenzaVeloceFino", fastUntil + pause);
    log(cFormat("il tempo delle piante riparte dopo %.0f s di pausa", pause));
    startCycleIfPlaying(false);
    scheduleFrame();
    // The desktop icons are read again here when they are older than 300 s.
}

namespace {

// What the work stage of a growth cycle hands back for one plant.
struct CycleResult {
    NextScene next;
    PlantInfo info;
};

}  // namespace

// Grows the plants on the work queue, then installs the scenes and restarts the clocks on the main
// thread. The snapshot fixes the plants and their order for both stages, so index `k` means the
// same plant in each list.
void AppDelegate::runCycles(int64_t n, Passage passage) {
    std::shared_ptr<PendingJobs::Job> job = jobs_.begin();
    std::vector<std::shared_ptr<Plant>> snapshot = plants;
    for (const auto& plant : snapshot) plant->unsaved = true;
    QPointer<AppDelegate> self(this);
    work.async([self, job, snapshot, n, passage, screen = screenSize, top = topBar, app = this] {
        std::vector<double> modelMs(snapshot.size(), 0.0);
        double modelTotal = 0;
        double lightTotal = 0;
        for (int64_t i = 0; i < n; ++i) {
            const auto lightStart = std::chrono::steady_clock::now();
            // Shared afresh before every step, so each plant grows in the light left by the
            // previous step of all of them.
            app->shareLight(snapshot, screen, top);
            lightTotal += millisecondsSince(lightStart);
            for (size_t k = 0; k < snapshot.size(); ++k) {
                Plant& plant = *snapshot[k];
                // Copied once, so the capacity and the size come from the same pot even if the
                // main thread changes it meanwhile. A pot 40 wide and 30 high gives a size of 48
                // by 32.
                const PotKind pot = plant.pot();
                plant.model.potCapacity = pot.capacity;
                plant.model.potSize = Size{pot.width + 8, pot.height + 2};
                const auto start = std::chrono::steady_clock::now();
                plant.model.step(plant.light);
                const double ms = millisecondsSince(start);
                modelMs[k] += ms;
                modelTotal += ms;
            }
        }
        // One record per plant after the last step, not one per step.
        for (const auto& plant : snapshot) recordHistory(app->work, plant, HistoryKind::cycle);

        const auto sceneStart = std::chrono::steady_clock::now();
        auto results = std::make_shared<std::vector<CycleResult>>();
        for (const auto& plant : snapshot) {
            NextScene next = nextScene(*plant, Passage::cycle(passage.seconds), nullptr, false);
            results->push_back({std::move(next), plant->makeInfo(screen, top)});
        }
        const double sceneTotal = millisecondsSince(sceneStart);

        onMainThread([self, job, snapshot, n, passage, results, modelMs, modelTotal, lightTotal, sceneTotal] {
            if (!self) return;
            AppDelegate& app = *self;
            // One start time for all, so that plants of the same cycle also finish together.
            const double t = app.now();
            for (size_t k = 0; k < snapshot.size(); ++k) {
                Plant& plant = *snapshot[k];
                CycleResult& result = (*results)[k];
                app.setMesh3(plant, result.next.mesh, false);
                plant.setInfo(result.info);
                // The view is moved out of the result, so the base below is read from the plant.
                plant.view = std::move(result.next.view);
                plant.base = plant.view.base;
                if (plant.view.solid()) plant.updateWear();
                // Fallen flowers are brought up to date here.
                plant.cycleDuration = passage.seconds;
                plant.cycleStart = t;
                if (app.timeHeld) {
                    // Time was held while the cycle was computed: the plant waits at its start
                    // until `holdTime` releases it.
                    plant.frozenProgress = 0.0;
                } else {
                    plant.frozenProgress.reset();
                }
                // A plant taken off the desktop while the cycle ran grew, but is not put back on screen.
                if (std::find(app.plants.begin(), app.plants.end(), snapshot[k]) != app.plants.end())
                    app.install(plant, std::move(result.next.scene));
            }
            if (app.garden && !app.undoStack.empty()) {
                app.undoStack.clear();
                app.garden->setUndoEnabled(false);
            }
            app.releaseFreedMemory();
            app.sceneMs = sceneTotal;
            job->end();

            int64_t cycle = 0;
            std::string parts;
            for (size_t k = 0; k < snapshot.size(); ++k) {
                // The log shows the highest cycle, so plants at 12 and 7 give 12. `info` is still
                // whole here, unlike the scene and view moved out above.
                cycle = std::max(cycle, (*results)[k].info.cycle);
                if (!parts.empty()) parts += ", ";
                parts += cFormat("%s %lld nodi %.0f ms", snapshot[k]->shownName().c_str(),
                                 static_cast<long long>((*results)[k].info.alive), modelMs[k]);
            }
            const std::string prefix = n == 1 ? "" : cFormat("+%lld cicli, ", static_cast<long long>(n));
            log(cFormat("%spasso %lld, %lld piante: modelli %.0f ms, luce comune %.0f ms, scene %.0f ms; %s",
                        prefix.c_str(), static_cast<long long>(cycle), static_cast<long long>(snapshot.size()),
                        modelTotal, lightTotal, sceneTotal, parts.c_str()));
            app.rebuildMenu();
            if (app.garden) app.garden->refresh();
            app.scheduleFrame();
        });
    });
}

}  // namespace verdany
