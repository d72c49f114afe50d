// Plant time with an injected clock: speeds, cycle starts, the turbo, held time, the screen pause and
// the cycle across a restart.

#include <gtest/gtest.h>

#include "app/plant_time_fixture.h"
#include "app/prefs.h"
#include "app/speed.h"

namespace verdany {
namespace {

using test::PlantTimeTest;

// Checks how plant time behaves when the clock is the variable `t`, moved by hand on a delegate
// that is never launched. A plant's progress follows from its `cycleStart` and `cycleDuration`, so
// changes of speed, holds and pauses are mostly judged by how these two are moved. Starting a
// cycle only queues a job; the new state appears once `settle()` has drained the work queue and
// let the result be installed. Settings written through `defaults()` and read through `Prefs`
// carry the turbo, the fast start and the remaining cycle.
TEST(SpeedTable, FifteenSpeedsInTheirStoredOrderAndTheMenuByDuration) {
    ASSERT_EQ(Speed::all().size(), 15u);
    EXPECT_EQ(Speed::all()[0], (Speed{"Tempo fermo", 0}));
    EXPECT_EQ(Speed::all()[6], (Speed{"Naturale: 1 ciclo ogni 4 ore", 14400}));
    EXPECT_EQ(Speed::all()[7], (Speed{"1 ciclo al secondo", 1}));
    EXPECT_EQ(Speed::all()[10].seconds, Speed::all()[5].seconds);
    // The menu is a permutation of the stored indices, which are what the preferences save.
    // Entries 5 and 10 last equally long and keep their stored order.
    EXPECT_EQ(Speed::menuOrder(),
              (std::array<int64_t, 15>{0, 7, 12, 13, 14, 8, 1, 2, 3, 4, 11, 5, 10, 9, 6}));
    EXPECT_EQ(Turbo::speedIndex(), 13);
}

TEST_F(PlantTimeTest, TheFastStartRunsOnlyTheNaturalSpeedThreeTimesFaster) {
    // The fast start ends 43200 s ahead. Until then the natural 14400 s are divided by three,
    // giving 4800 s and so nine passages.
    defaults().set("partenzaVeloceFino", t + 43200);
    EXPECT_EQ(app->speed(), (Speed{"Naturale (partenza)", 4800}));
    EXPECT_EQ(43200 / app->speed().seconds, 9);
    app->speedIndex = 11;
    EXPECT_EQ(app->speed().seconds, 1800);
    app->speedIndex = 6;
    // Now `t` equals the stored end exactly, and the fast start is already over: the end itself is
    // not included.
    t += 43200;
    EXPECT_EQ(app->speed(), Speed::all()[6]);
    // An index past the table falls back to the last entry, 14, instead of reading out of range.
    app->speedIndex = 99;
    EXPECT_EQ(app->speed(), Speed::all()[14]);
}

TEST_F(PlantTimeTest, ASpeedChangeKeepsEachPlantsProgressAtTheNewPace) {
    auto half = addPlant(0.5);
    // Half done like the first plant, but on a one-second passage that does not follow the chosen
    // speed; it must finish at its own pace.
    auto morph = addPlant(0.5, 1);
    auto done = addPlant(1.2);
    const double morphStart = morph->cycleStart;
    const double doneStart = done->cycleStart;

    app->setSpeed(11);
    // Half of the new 1800 s is 900 s, so the start is moved to 900 s ago and progress stays at
    // 0.5.
    EXPECT_DOUBLE_EQ(half->cycleStart, t - 900);
    EXPECT_EQ(half->cycleDuration, 1800);
    EXPECT_NEAR(half->progress(t), 0.5, 1e-6);
    EXPECT_EQ(morph->cycleStart, morphStart);
    EXPECT_EQ(morph->cycleDuration, 1);
    // A passage past its end has no progress to preserve, so its start is not touched.
    EXPECT_EQ(done->cycleStart, doneStart);
    EXPECT_EQ(app->lastRunning, 11);
    EXPECT_EQ(Prefs::speed(), 11);
    EXPECT_EQ(Prefs::lastRunning(), 11);
}

TEST_F(PlantTimeTest, StoppedTimeFreezesPlantsAndARunningSpeedStartsThemAgain) {
    auto plant = addPlant(0.3);
    app->lastRunning = 6;
    std::string out = logged([&] { app->setSpeed(0); });
    EXPECT_EQ(plant->frozenProgress, 0.3);
    // Stopping is not remembered as a running speed, so there is still a speed to return to.
    EXPECT_EQ(app->lastRunning, 6);
    EXPECT_NE(out.find("velocità: Tempo fermo"), std::string::npos);

    t += 5000;
    app->setSpeed(6);
    EXPECT_FALSE(plant->frozenProgress);
    // The 5000 s spent stopped do not count: the start is set again to about 0.3 * 14400 = 4320 s
    // ago.
    EXPECT_NEAR(plant->progress(t), 0.3, 1e-6);
    EXPECT_EQ(plant->cycleDuration, 14400);
}

TEST_F(PlantTimeTest, TheHoldIsRescaledToTheNewPace) {
    app->speedIndex = 3;
    app->cycleHoldUntil = t + 600;
    app->setSpeed(4);
    // The wait still left is scaled, not the moment itself: from speed 3 to speed 4 the passage is
    // ten times as long, so 600 s become 6000 s.
    EXPECT_DOUBLE_EQ(app->cycleHoldUntil, t + 6000);
}

// Each row leaves one condition unmet; no cycle may start.
TEST_F(PlantTimeTest, ACycleStartsOnlyWhenEveryConditionHolds) {
    struct Row {
        const char* name;
        // Takes the fixture by reference, so that a row can change any public member, including
        // `heldJob`, which keeps a job alive after the lambda returns.
        std::function<void(PlantTimeTest&)> spoil;
    };
    const std::vector<Row> rows = {
        {"a job pending", [](PlantTimeTest& f) { f.heldJob = f.app->jobs().begin(); }},
        {"time held", [](PlantTimeTest& f) { f.app->timeHeld = true; }},
        {"screen off", [](PlantTimeTest& f) { f.app->screenOffSince = f.t - 10; }},
        {"no plants", [](PlantTimeTest& f) { f.app->plants.clear(); }},
        {"time stopped", [](PlantTimeTest& f) { f.app->speedIndex = 0; }},
        {"held back", [](PlantTimeTest& f) { f.app->cycleHoldUntil = f.t + 1; }},
        {"a plant still growing", [](PlantTimeTest& f) { f.addPlant(0.99); }},
        {"quitting", [](PlantTimeTest& f) { f.app->quitting = true; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one fixture, so what earlier rows spoiled is put back first; otherwise a
        // row could pass because of an older condition.
        app->plants.clear();
        app->timeHeld = false;
        app->screenOffSince.reset();
        app->speedIndex = 7;
        app->cycleHoldUntil = 0;
        app->quitting = false;
        // A finished plant at a running speed would let a cycle start, which leaves the spoiled
        // condition as the only obstacle.
        addPlant(1.0, 1);
        row.spoil(*this);
        // Taken after spoiling, because the first row has a job of its own pending; only an
        // increase would mean that a cycle started.
        const int64_t before = app->pending();
        app->startCycleIfPlaying(false);
        EXPECT_EQ(app->pending(), before);
        // Releases the first row's job, which would otherwise block the rows after it too.
        heldJob.reset();
    }
}

TEST_F(PlantTimeTest, ACycleStepsEveryPlantAndRestartsItsClock) {
    app->speedIndex = 7;
    auto a = addPlant(1.0, 1);
    auto b = addPlant(1.0, 1);
    std::string out = logged([&] {
        app->startCycleIfPlaying(false);
        // Both plants are stepped by one shared job.
        EXPECT_EQ(app->pending(), 1);
        // Moved between request and installation, so the check on `cycleStart` below shows that
        // the passage is timed from the installation.
        t += 0.5;
        EXPECT_TRUE(settle());
    });
    EXPECT_EQ(a->view.cycle, 1);
    EXPECT_EQ(b->view.cycle, 1);
    EXPECT_EQ(a->info().cycle, 1);
    for (const auto& plant : {a, b}) {
        EXPECT_EQ(plant->cycleStart, t);
        EXPECT_EQ(plant->cycleDuration, 1);
        EXPECT_FALSE(plant->frozenProgress);
        ASSERT_TRUE(plant->drawn);
        EXPECT_FALSE(plant->prevDrawn);  // a first cycle grows from nothing
    }
    EXPECT_NE(out.find("passo 1, 2 piante: modelli "), std::string::npos) << out;
    EXPECT_NE(out.find("Latifoglia 1 "), std::string::npos) << out;
}

TEST_F(PlantTimeTest, ACycleEmptiesTheUndoStackAndDisablesTheUndoButton) {
    app->speedIndex = 7;
    addPlant(1.0, 1);
    test::RecordingGarden& garden = openGarden();
    app->undoStack.push_back(std::make_shared<GardenAction>());
    app->startCycleIfPlaying(false);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(app->undoStack.empty());
    EXPECT_EQ(garden.undoEnabled, std::vector<bool>{false});
    // A cycle with nothing to undo leaves the button alone.
    t += 2;
    app->startCycleIfPlaying(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(garden.undoEnabled.size(), 1u);
}

TEST_F(PlantTimeTest, ACycleWhileTimeIsHeldStartsFrozenAtZero) {
    app->speedIndex = 7;
    auto plant = addPlant(1.0, 1);
    // Queued directly, without the conditions of `startCycleIfPlaying`; the hold comes while the
    // job is in flight, so it is the installation that must notice it.
    app->runCycles(1, Passage::cycle(1));
    app->timeHeld = true;
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->frozenProgress, 0.0);
}

TEST_F(PlantTimeTest, TheTurboComesOnceADayCountsItsCyclesAndReturns) {
    app->speedIndex = 6;
    auto plant = addPlant(0.5);
    // 86000 s ago is still short of a day's 86400 s, so the first attempt is refused.
    defaults().set("turboUltimo", t - 86000);
    app->startTurbo();
    EXPECT_EQ(app->speedIndex, 6);

    // Brings the gap to exactly 86400 s, which is enough.
    t += 400;
    const double before = plant->progress(t);
    std::string out = logged([&] { app->startTurbo(); });
    EXPECT_EQ(app->speedIndex, Turbo::speedIndex());
    EXPECT_EQ(Prefs::turboBack(), 6);
    EXPECT_EQ(Prefs::intValue("turboCicli", 0), 20);
    EXPECT_EQ(Prefs::doubleValue("turboUltimo", 0), t);
    EXPECT_NE(out.find("turbo: 20 cicli da 3 s"), std::string::npos);
    // The change to 3 s passages keeps the progress, here 0.5 + 400 / 14400, or about 0.528.
    EXPECT_NEAR(plant->progress(t), before, 1e-6);
    EXPECT_EQ(plant->cycleDuration, 3);

    // A second turbo while one runs changes nothing.
    t += 100000;
    app->startTurbo();
    EXPECT_EQ(Prefs::intValue("turboCicli", 0), 20);

    // Each start is counted ...
    app->startCycleIfPlaying(false);
    // Counted when the cycle is requested, before its result is installed.
    EXPECT_EQ(Prefs::intValue("turboCicli", 0), 19);
    ASSERT_TRUE(settle());

    // ... and the start that finds none left goes back to the speed before the turbo.
    defaults().set("turboCicli", int64_t{0});
    // Longer than the 3 s passage, so the plant is finished and the start gets as far as the
    // turbo's count.
    t += 10;
    out = logged([&] { app->startCycleIfPlaying(false); });
    EXPECT_NE(out.find("turbo finito"), std::string::npos);
    EXPECT_EQ(app->speedIndex, 6);
    // -1 means that there is no speed to go back to, hence no turbo running.
    EXPECT_EQ(Prefs::turboBack(), -1);
    ASSERT_TRUE(settle());
}

TEST_F(PlantTimeTest, ChoosingASpeedDuringTheTurboStopsItWhereItIs) {
    addPlant(0.5);
    app->startTurbo();
    std::string out = logged([&] { app->setSpeed(3); });
    EXPECT_NE(out.find("turbo fermato"), std::string::npos);
    // The chosen speed stands; the turbo does not bring back the 6 it started from.
    EXPECT_EQ(app->speedIndex, 3);
    EXPECT_EQ(Prefs::turboBack(), -1);
}

TEST_F(PlantTimeTest, HeldTimeFreezesGrowingPlantsAndReleasesThem) {
    auto growing = addPlant(0.25, 100);
    auto finished = addPlant(1.0, 100);
    std::string out = logged([&] { app->holdTime(true); });
    EXPECT_EQ(growing->frozenProgress, 0.25);
    EXPECT_FALSE(finished->frozenProgress);
    EXPECT_NE(out.find("tempo fermo (attrezzo di taglio)"), std::string::npos);

    t += 1000;
    app->holdTime(false);
    // The 1000 s of hold are ten whole passages, yet progress goes on from 0.25.
    EXPECT_FALSE(growing->frozenProgress);
    EXPECT_NEAR(growing->progress(t), 0.25, 1e-6);

    // With the speed stopped a frozen plant stays frozen.
    app->holdTime(true);
    // Set directly, because `setSpeed(0)` would itself freeze plants and hide what releasing the
    // hold does.
    app->speedIndex = 0;
    app->holdTime(false);
    EXPECT_EQ(growing->frozenProgress, 0.25);
}

TEST_F(PlantTimeTest, AScreenPauseShiftsTheClocksThatHadNotPassed) {
    auto running = addPlant(0.5);
    auto frozen = addPlant(0.2);
    frozen->frozenProgress = 0.2;
    const double frozenStart = frozen->cycleStart;
    app->cycleHoldUntil = t + 100;
    // Already over by one second when the screen goes off, so it must not be shifted back into the
    // future.
    defaults().set("partenzaVeloceFino", t - 1);
    const double runningStart = running->cycleStart;
    const double hold = app->cycleHoldUntil;

    std::string out = logged([&] {
        // The first argument is the screen, the second the screen saver; `nullopt` leaves that one
        // as it was.
        app->setScreen(true, std::nullopt);
        EXPECT_EQ(app->screenOffSince, t);
        EXPECT_EQ(app->frameTimer, nullptr);
        t += 3600;
        app->setScreen(std::nullopt, true);
        app->setScreen(false, std::nullopt);
        EXPECT_TRUE(app->screenOffSince);  // the screen saver still runs
        t += 10;
        app->setScreen(std::nullopt, false);
    });
    EXPECT_FALSE(app->screenOffSince);
    // One pause from the first cause to the end of the last: 3600 s plus 10 s.
    EXPECT_DOUBLE_EQ(running->cycleStart, runningStart + 3610);
    EXPECT_EQ(frozen->cycleStart, frozenStart);
    EXPECT_DOUBLE_EQ(app->cycleHoldUntil, hold + 3610);
    // The stored value has not moved: it was the old `t` minus 1, and `t` has since advanced by
    // 3610.
    EXPECT_EQ(Prefs::doubleValue("partenzaVeloceFino", 0), t - 3611);
    auto count = [&](const std::string& part) {
        size_t n = 0;
        for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1)) ++n;
        return n;
    };
    // Two overlapping causes make a single pause, so stop and restart are logged once each.
    EXPECT_EQ(count("tempo delle piante fermo"), 1u) << out;
    EXPECT_EQ(count("il tempo delle piante riparte dopo 3610 s di pausa"), 1u) << out;
    EXPECT_EQ(count("schermo spento"), 1u);
    EXPECT_EQ(count("screensaver avviato"), 1u);
    EXPECT_NE(app->frameTimer, nullptr);
}

TEST_F(PlantTimeTest, TheFastStartCountsOnlyScreenOnTime) {
    defaults().set("partenzaVeloceFino", t + 1000);
    app->setScreen(true, std::nullopt);
    t += 500;
    app->setScreen(false, std::nullopt);
    // The end moves on by the 500 s of darkness, so 1000 s of fast start are still left.
    EXPECT_EQ(Prefs::doubleValue("partenzaVeloceFino", 0), t + 1000);
}

TEST_F(PlantTimeTest, TheRemainingCycleSurvivesARestart) {
    // No plants and no hold: nothing remains and nothing is held at the next launch.
    app->saveCycleRemaining();
    // The fallback of -1 tells a stored 0 from a value that was never written.
    EXPECT_EQ(Prefs::doubleValue("cicloResiduo", -1), 0);

    auto plant = addPlant(0.75, 60);
    app->cycleHoldUntil = t + 5;
    app->saveCycleRemaining();
    // The plant has 0.25 * 60 = 15 s to go and the hold only 5; the longer wait is saved.
    EXPECT_DOUBLE_EQ(Prefs::doubleValue("cicloResiduo", 0), 15);

    // Time stands still while the screen is off.
    app->screenOffSince = t;
    t += 30;
    app->saveCycleRemaining();
    // The remainder is measured at the moment the screen went off, so the 30 s since then take
    // nothing from it.
    EXPECT_DOUBLE_EQ(Prefs::doubleValue("cicloResiduo", 0), 15);

    // A second delegate stands for the next launch; it shares only the plant, the clock and the
    // stored settings with the first.
    auto next = std::make_unique<AppDelegate>();
    next->clock = [this] { return t; };
    next->plants.push_back(plant);
    std::string out = logged([&] { next->resumeCycle(); });
    EXPECT_DOUBLE_EQ(next->cycleHoldUntil, t + 15);
    EXPECT_NE(out.find("ciclo ripreso: mancano 15 s di schermo acceso"), std::string::npos);
}

TEST_F(PlantTimeTest, AnAdvanceRunsSeveralStepsAsOneMorphAndHoldsTheNextCycle) {
    app->speedIndex = 6;
    auto plant = addPlant(0.5);
    // The natural end of the current passage, 7200 s ahead, noted before the advance replaces
    // start and duration.
    const double end = plant->cycleStart + plant->cycleDuration;
    std::string out = logged([&] {
        app->advance(7);
        EXPECT_TRUE(settle());
    });
    EXPECT_EQ(plant->view.cycle, 7);
    EXPECT_EQ(plant->cycleDuration, 3);
    // The next cycle still waits for that original end, so advancing does not bring it forward.
    EXPECT_EQ(app->cycleHoldUntil, end);
    EXPECT_NE(out.find("+7 cicli, passo 7, 1 piante: "), std::string::npos) << out;
}

}  // namespace
}  // namespace verdany
