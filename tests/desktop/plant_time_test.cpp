// Plant time with an injected clock: speeds, cycle starts, the turbo, held time, the screen pause and
// the cycle across a restart.

#include <gtest/gtest.h>

#include "desktop/desktop_fixture.h"
#include "desktop/speed.h"
#include "render/draw_state.h"

namespace verdany {
namespace {

using PlantTimeTest = test::DesktopTest;

// Makes `plant` a broadleaf drawn once and then grown a step, on a passage of 10 s from the one to the
// other.
void startMorphOf10s(PlantTimeTest& f, const std::shared_ptr<Plant>& plant) {
    // The model is drawn once, stepped, and drawn again, so prevDrawn and drawn end up as two
    // different states. An ASSERT here leaves only this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    plant->growth.model = test::broadleaf();
    f.scenes->modify(plant, {.passage = Passage::reset()}, nullptr);
    ASSERT_TRUE(f.settle());
    plant->growth.model.step(plant->growth.light);
    f.scenes->modify(plant, {.passage = Passage::morph(10)}, nullptr);
    ASSERT_TRUE(f.settle());
}

TEST(SpeedTable, FifteenSpeedsInTheirStoredOrderAndTheMenuByDuration) {
    // Settings store a speed as its index in this table, so an entry that moved would change what
    // a saved choice means. The menu has its own order for that reason: stopped first, then from 1
    // s at index 7 up to the four hours at index 6. Indices 5 and 10 last equally long and sit
    // side by side there.
    ASSERT_EQ(Speed::all().size(), 15u);
    EXPECT_EQ(Speed::all()[0], (Speed{"Tempo fermo", 0}));
    EXPECT_EQ(Speed::all()[6], (Speed{"Naturale: 1 ciclo ogni 4 ore", 14400}));
    EXPECT_EQ(Speed::all()[7], (Speed{"1 ciclo al secondo", 1}));
    EXPECT_EQ(Speed::all()[10].seconds, Speed::all()[5].seconds);
    EXPECT_EQ(Speed::menuOrder(),
              (std::array<int64_t, 15>{0, 7, 12, 13, 14, 8, 1, 2, 3, 4, 11, 5, 10, 9, 6}));
    EXPECT_EQ(Turbo::speedIndex(), 13);
}

TEST_F(PlantTimeTest, TheFastStartRunsOnlyTheNaturalSpeedThreeTimesFaster) {
    // Until the stored moment the natural speed runs at 14400 / 3 = 4800 s a cycle, so 43200 s
    // hold 9 cycles instead of 3. Another speed, such as index 11 with 1800 s, is not shortened.
    settings.setObject("partenzaVeloceFino", t + 43200);
    EXPECT_EQ(time->speed(), (Speed{"Naturale (partenza)", 4800}));
    EXPECT_EQ(43200 / time->speed().seconds, 9);
    time->setSpeed(11);
    EXPECT_EQ(time->speed().seconds, 1800);
    time->setSpeed(6);
    // The clock now stands exactly on the stored moment, which no longer belongs to the fast
    // start.
    t += 43200;
    EXPECT_EQ(time->speed(), Speed::all()[6]);
    // An index past the end falls back to the last speed, 14.
    time->setSpeed(99);
    EXPECT_EQ(time->speed(), Speed::all()[14]);
}

TEST_F(PlantTimeTest, ASpeedChangeKeepsEachPlantsProgressAtTheNewPace) {
    // Three cases: halfway through a cycle, halfway through a passage with a 1 s duration of its
    // own, and already past the end.
    auto half = addPlant(0.5);
    auto morph = addPlant(0.5, 1);
    auto done = addPlant(1.2);
    const double morphStart = morph->shown.clock.cycleStart;
    const double doneStart = done->shown.clock.cycleStart;

    time->setSpeed(11);
    // Half of the new 1800 s is 900 s, so the start is moved to 900 s ago and the progress stays
    // at 0.5. The short passage and the finished one keep their clocks, since neither is running
    // at the old speed's pace.
    EXPECT_DOUBLE_EQ(half->shown.clock.cycleStart, t - 900);
    EXPECT_EQ(half->shown.clock.cycleDuration, 1800);
    EXPECT_NEAR(half->shown.clock.progress(t), 0.5, 1e-6);
    EXPECT_EQ(morph->shown.clock.cycleStart, morphStart);
    EXPECT_EQ(morph->shown.clock.cycleDuration, 1);
    EXPECT_EQ(done->shown.clock.cycleStart, doneStart);
    EXPECT_EQ(time->lastRunning(), 11);
    EXPECT_EQ(settings.get(Prefs::speed), 11);
    EXPECT_EQ(settings.get(Prefs::lastRunning), 11);
}

TEST_F(PlantTimeTest, StoppedTimeFreezesPlantsAndARunningSpeedStartsThemAgain) {
    time->setSpeed(6);
    auto plant = addPlant(0.3);
    std::string out = logged([&] { time->setSpeed(0); });
    EXPECT_EQ(plant->shown.clock.frozenProgress, 0.3);
    // Stopping is not recorded as a running speed, so there is one to go back to.
    EXPECT_EQ(time->lastRunning(), 6);
    EXPECT_NE(out.find("velocità: Tempo fermo"), std::string::npos);

    // The 5000 s spent stopped must not count: at 14400 s a cycle the start is set to 0.3 * 14400
    // = 4320 s before now.
    t += 5000;
    time->setSpeed(6);
    EXPECT_FALSE(plant->shown.clock.frozenProgress);
    EXPECT_NEAR(plant->shown.clock.progress(t), 0.3, 1e-6);
    EXPECT_EQ(plant->shown.clock.cycleDuration, 14400);
}

TEST_F(PlantTimeTest, TheHoldIsRescaledToTheNewPace) {
    time->setSpeed(3);
    time->holdCyclesUntil(t + 600);
    time->setSpeed(4);
    // Index 3 takes 60 s a cycle and index 4 takes 600 s, so the 600 s left of the hold grow
    // tenfold to 6000.
    EXPECT_DOUBLE_EQ(time->holdUntil(), t + 6000);
}

// Each row leaves one condition unmet; no cycle may start.
TEST_F(PlantTimeTest, ACycleStartsOnlyWhenEveryConditionHolds) {
    struct Row {
        const char* name;
        std::function<void(PlantTimeTest&)> spoil;
    };
    // heldJob keeps a begun job counted as pending until it is reset. The other rows each change
    // the desktop or the plant time in one way.
    const std::vector<Row> rows = {
        {"a job pending", [](PlantTimeTest& f) { f.heldJob = f.jobs.begin(); }},
        {"time held", [](PlantTimeTest& f) { f.time->holdTime(true); }},
        {"screen off", [](PlantTimeTest& f) { f.time->setScreen(true, std::nullopt); }},
        {"no plants", [](PlantTimeTest& f) { f.desk.replaceAll({}); }},
        {"time stopped", [](PlantTimeTest& f) { f.time->setSpeed(0); }},
        {"held back", [](PlantTimeTest& f) { f.time->holdCyclesUntil(f.t + 1); }},
        {"a plant still growing", [](PlantTimeTest& f) { f.addPlant(0.99); }},
        {"quitting", [](PlantTimeTest& f) { f.time->stop(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The desktop is rebuilt for each row so that a stop or a hold does not carry over. The
        // speed is written again because the settings outlive the desktop and the stopped row
        // leaves 0 in them.
        dropDesktop();
        desk.replaceAll({});
        settings.set(Prefs::speed, 7);
        makeDesktop();
        // A plant whose cycle is complete: without the spoiling step a cycle would start, as
        // ACycleStepsEveryPlantAndRestartsItsClock shows.
        addPlant(1.0, 1);
        logged([&] { row.spoil(*this); });
        // Counted after the spoiling step, because the held job of the first row is itself
        // counted.
        const int64_t before = jobs.count();
        time->startCycleIfPlaying(false);
        EXPECT_EQ(jobs.count(), before);
        heldJob.reset();
    }
}

// A plant in a passage of 10 s from one drawn state to another gives up the start states once the
// passage has ended, and only then: each row runs into the end with one thing in the way or none.
TEST_F(PlantTimeTest, AnEndedPassageGivesUpItsStartForItsEnd) {
    struct Row {
        const char* name;
        double seconds;  // of the passage gone by
        std::function<void(PlantTimeTest&)> meanwhile;
        bool givenUp;
    };
    const std::vector<Row> rows = {
        {"halfway", 5, nullptr, false},
        {"at the end", 10, nullptr, true},
        {"long after the end", 100, nullptr, true},
        {"time held halfway", 10, [](PlantTimeTest& f) { f.time->holdTime(true); }, false},
        {"a scene job in flight", 10, [](PlantTimeTest& f) { f.heldJob = f.jobs.begin(); }, false},
        {"the screen off", 10, [](PlantTimeTest& f) { f.time->setScreen(true, std::nullopt); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dropDesktop();
        desk.replaceAll({});
        makeDesktop();
        auto plant = addPlant(1.0);
        ASSERT_NO_FATAL_FAILURE(startMorphOf10s(*this, plant));
        // Holding the start here keeps its address from being reused, so the comparisons below are
        // meaningful, and lets the test see at the end whether anyone else still owns it. The 3D
        // counterpart exists only for a solid model.
        const std::shared_ptr<const DrawState> start = plant->growth.prevDrawn;
        const std::shared_ptr<const Plant3DPast> start3 = plant->growth.prevDrawn3;
        ASSERT_TRUE(start);
        ASSERT_NE(start, plant->growth.drawn);
        ASSERT_EQ(start3 != nullptr, plant->growth.model.solid());
        if (start3) {
            ASSERT_NE(start3, plant->growth.drawn3);
        }

        // The clock moves in two parts so that the disturbance happens halfway: a row of 10 s goes
        // on for another 5 s after it, one of 100 s for another 95 s, and the halfway row stops
        // right here.
        t += 5;
        if (row.meanwhile) row.meanwhile(*this);
        t += row.seconds - 5;
        time->giveUpSettledStarts();
        // A queued job could still own a copy of the start, so the work queue is emptied before
        // the owners are counted.
        work.drain();
        if (row.givenUp) {
            // Giving up makes the start the same object as the end instead of clearing it, so the
            // next passage still has something to start from.
            EXPECT_EQ(plant->growth.prevDrawn, plant->growth.drawn);
            EXPECT_EQ(plant->growth.prevDrawn3, plant->growth.drawn3);
            EXPECT_EQ(start.use_count(), 1) << "nothing else keeps the start";
        } else {
            EXPECT_EQ(plant->growth.prevDrawn, start);
            EXPECT_EQ(plant->growth.prevDrawn3, start3);
        }
        // Undoes whatever the row did, so that the next one begins with no job pending, time
        // running and the screen on.
        heldJob.reset();
        time->holdTime(false);
        time->setScreen(false, std::nullopt);
    }
}

// A scene that keeps the passage after its start was given up starts from the end the plant shows, and
// the scene after it has a start of its own to give up again.
TEST_F(PlantTimeTest, AKeptPassageAfterItsEndStartsFromTheEndItShows) {
    auto plant = addPlant(1.0);
    ASSERT_NO_FATAL_FAILURE(startMorphOf10s(*this, plant));
    t += 10;
    // The frame timer's tick gives the start up; no cycle starts meanwhile.
    time->holdCyclesUntil(t + 100);
    frames->tick();
    work.drain();
    const std::shared_ptr<const DrawState> end = plant->growth.drawn;
    ASSERT_EQ(plant->growth.prevDrawn, end);

    plant->growth.model.step(plant->growth.light);
    // Keeping the passage swaps the drawn state without restarting the clock, whose progress
    // therefore stays at 1. The old end becomes the start of the new scene.
    scenes->modify(plant, {.passage = Passage::keep()}, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->growth.prevDrawn, end);
    EXPECT_NE(plant->growth.drawn, end);
    EXPECT_EQ(plant->shown.clock.progress(t), 1);
    time->giveUpSettledStarts();
    work.drain();
    EXPECT_EQ(plant->growth.prevDrawn, plant->growth.drawn);
}

TEST_F(PlantTimeTest, ACycleStepsEveryPlantAndRestartsItsClock) {
    time->setSpeed(7);
    auto a = addPlant(1.0, 1);
    auto b = addPlant(1.0, 1);
    std::string out = logged([&] {
        time->startCycleIfPlaying(false);
        // Both plants are grown by a single job, not by one each.
        EXPECT_EQ(jobs.count(), 1);
        // The work takes 0.5 s of the clock. The new cycle counts from when the scenes go in, not
        // from when the job began, so the plants do not jump ahead by the time spent computing.
        t += 0.5;
        EXPECT_TRUE(settle());
    });
    EXPECT_EQ(a->shown.view.made().cycle, 1);
    EXPECT_EQ(b->shown.view.made().cycle, 1);
    EXPECT_EQ(a->info().cycle, 1);
    for (const auto& plant : {a, b}) {
        EXPECT_EQ(plant->shown.clock.cycleStart, t);
        EXPECT_EQ(plant->shown.clock.cycleDuration, 1);
        EXPECT_FALSE(plant->shown.clock.frozenProgress);
        ASSERT_TRUE(plant->growth.drawn);
        EXPECT_FALSE(plant->growth.prevDrawn);  // a first cycle grows from nothing
    }
    EXPECT_NE(out.find("passo 1, 2 piante: modelli "), std::string::npos) << out;
    EXPECT_NE(out.find("Latifoglia 1 "), std::string::npos) << out;
}

TEST_F(PlantTimeTest, ACycleStartsOnAClockThatMovesOnBetweenReads) {
    time->setSpeed(7);
    auto plant = addPlant(1.0, 1);
    // With a drift the clock gives a slightly later time at every read, so a check that compares
    // times from two reads could contradict itself and never find the plant ready. The cycle has
    // to start regardless.
    drift = 1e-6;
    time->startCycleIfPlaying(false);
    EXPECT_EQ(jobs.count(), 1);
    logged([&] { EXPECT_TRUE(settle()); });
    drift = 0;
    EXPECT_EQ(plant->shown.view.made().cycle, 1);
}

TEST_F(PlantTimeTest, ACycleClearsTheGardensUndo) {
    time->setSpeed(7);
    addPlant(1.0, 1);
    // Opened before the cycle starts, so that the recorder sees both the cleared undo and the
    // drawing.
    test::RecordingGarden& open = openGarden();
    time->startCycleIfPlaying(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(open.undoClears, 1);
    EXPECT_GE(open.draws, 1);  // the new scene is drawn in the garden, not in a window
}

TEST_F(PlantTimeTest, ACycleWhileTimeIsHeldStartsFrozenAtZero) {
    time->setSpeed(7);
    auto plant = addPlant(1.0, 1);
    time->runCycles(1, Passage::cycle(1));
    // The hold arrives while the job is under way, so there is no new clock to freeze yet; the
    // scene must notice the hold when it goes in. Comparing with 0.0 also fails on an unset
    // frozenProgress, which would mean a running clock.
    time->holdTime(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->shown.clock.frozenProgress, 0.0);
}

TEST_F(PlantTimeTest, TheTurboComesOnceADayCountsItsCyclesAndReturns) {
    time->setSpeed(6);
    auto plant = addPlant(0.5);
    // The last turbo was 86000 s ago, short of the 86400 s in a day, so this one is refused. The
    // 400 s added below complete the day exactly, which is enough.
    settings.setObject("turboUltimo", t - 86000);
    time->startTurbo();
    EXPECT_EQ(time->speedIndex(), 6);

    t += 400;
    const double before = plant->shown.clock.progress(t);
    std::string out = logged([&] { time->startTurbo(); });
    EXPECT_EQ(time->speedIndex(), Turbo::speedIndex());
    EXPECT_EQ(settings.get(Prefs::turboBack), 6);
    EXPECT_EQ(settings.get(PlantTime::turboCyclesSetting), 20);
    EXPECT_EQ(settings.get(PlantTime::turboLastSetting), t);
    EXPECT_NE(out.find("turbo: 20 cicli da 3 s"), std::string::npos);
    // The switch from 14400 s to 3 s a cycle keeps the plant at the progress it had, so it does
    // not jump.
    EXPECT_NEAR(plant->shown.clock.progress(t), before, 1e-6);
    EXPECT_EQ(plant->shown.clock.cycleDuration, 3);

    // A second turbo while one runs changes nothing.
    t += 100000;
    time->startTurbo();
    EXPECT_EQ(settings.get(PlantTime::turboCyclesSetting), 20);

    // Each start is counted ...
    time->startCycleIfPlaying(false);
    EXPECT_EQ(settings.get(PlantTime::turboCyclesSetting), 19);
    ASSERT_TRUE(settle());

    // ... and the start that finds none left goes back to the speed before the turbo.
    settings.setObject("turboCicli", int64_t{0});
    t += 10;
    out = logged([&] { time->startCycleIfPlaying(false); });
    EXPECT_NE(out.find("turbo finito"), std::string::npos);
    EXPECT_EQ(time->speedIndex(), 6);
    // -1 means that no turbo is running and there is no speed to return to.
    EXPECT_EQ(settings.get(Prefs::turboBack), -1);
    ASSERT_TRUE(settle());
}

TEST_F(PlantTimeTest, ChoosingASpeedDuringTheTurboStopsItWhereItIs) {
    addPlant(0.5);
    time->startTurbo();
    // The chosen speed wins over the one stored for the return, and the stored one is cleared so
    // that nothing switches back later.
    std::string out = logged([&] { time->setSpeed(3); });
    EXPECT_NE(out.find("turbo fermato"), std::string::npos);
    EXPECT_EQ(time->speedIndex(), 3);
    EXPECT_EQ(settings.get(Prefs::turboBack), -1);
}

TEST_F(PlantTimeTest, HeldTimeFreezesGrowingPlantsAndReleasesThem) {
    auto growing = addPlant(0.25, 100);
    // A plant at full progress has nothing left to hold, so it is not frozen.
    auto finished = addPlant(1.0, 100);
    std::string out = logged([&] { time->holdTime(true); });
    EXPECT_EQ(growing->shown.clock.frozenProgress, 0.25);
    EXPECT_FALSE(finished->shown.clock.frozenProgress);
    EXPECT_NE(out.find("tempo fermo (attrezzo di taglio)"), std::string::npos);

    t += 1000;
    // The 1000 s of the hold are left out: the start is set so that the plant goes on from 0.25.
    time->holdTime(false);
    EXPECT_FALSE(growing->shown.clock.frozenProgress);
    EXPECT_NEAR(growing->shown.clock.progress(t), 0.25, 1e-6);

    // With the speed stopped a frozen plant stays frozen.
    time->holdTime(true);
    // The speed is stopped while the hold is still on. Releasing the hold then must not start the
    // clock, because time is stopped for a second reason.
    time->setSpeed(0);
    time->holdTime(false);
    EXPECT_EQ(growing->shown.clock.frozenProgress, 0.25);
}

TEST_F(PlantTimeTest, AScreenPauseShiftsTheClocksThatHadNotPassed) {
    auto running = addPlant(0.5);
    auto frozen = addPlant(0.2);
    // Set by hand to get a frozen plant next to a running one. A frozen clock shows its stored
    // progress, so its start needs no shift.
    test::shownOf(*frozen).clock.frozenProgress = 0.2;
    const double frozenStart = frozen->shown.clock.cycleStart;
    time->holdCyclesUntil(t + 100);
    // A fast start that is already over, which the pause must not bring back to life.
    settings.setObject("partenzaVeloceFino", t - 1);
    const double runningStart = running->shown.clock.cycleStart;
    const double hold = time->holdUntil();

    std::string out = logged([&] {
        // The two arguments are the screen being off and the screen saver running; nullopt leaves
        // that one as it was. Time stands still while either holds.
        time->setScreen(true, std::nullopt);
        EXPECT_EQ(time->screenOffSince(), t);
        // No frames are needed while nothing can be seen, so the frame timer is disarmed.
        EXPECT_EQ(frames->armed(), nullptr);
        t += 3600;
        time->setScreen(std::nullopt, true);
        time->setScreen(false, std::nullopt);
        EXPECT_TRUE(time->screenOffSince());  // the screen saver still runs
        t += 10;
        time->setScreen(std::nullopt, false);
    });
    EXPECT_FALSE(time->screenOffSince());
    // The pause runs from the first cause to the end of the last, 3600 + 10 = 3610 s, and is added
    // once although there were two causes.
    EXPECT_DOUBLE_EQ(running->shown.clock.cycleStart, runningStart + 3610);
    EXPECT_EQ(frozen->shown.clock.cycleStart, frozenStart);
    EXPECT_DOUBLE_EQ(time->holdUntil(), hold + 3610);
    // The stored moment itself has not changed: it was 1 s before the pause, and the clock has
    // since moved on by 3610 s.
    EXPECT_EQ(settings.get(PlantTime::fastStartUntilSetting), t - 3611);
    // Counts how often a text occurs in the log, so that a pause reported twice, once for each
    // cause, would be noticed.
    auto count = [&](const std::string& part) {
        size_t n = 0;
        for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("tempo delle piante fermo"), 1u) << out;
    EXPECT_EQ(count("il tempo delle piante riparte dopo 3610 s di pausa"), 1u) << out;
    EXPECT_EQ(count("schermo spento"), 1u);
    EXPECT_EQ(count("screensaver avviato"), 1u);
    EXPECT_NE(frames->armed(), nullptr);
}

TEST_F(PlantTimeTest, TheFastStartCountsOnlyScreenOnTime) {
    settings.setObject("partenzaVeloceFino", t + 1000);
    time->setScreen(true, std::nullopt);
    t += 500;
    time->setScreen(false, std::nullopt);
    // 500 of the 1000 s went by with the screen off, so the end is moved by 500 s and the full
    // 1000 s still lie ahead.
    EXPECT_EQ(settings.get(PlantTime::fastStartUntilSetting), t + 1000);
}

TEST_F(PlantTimeTest, TheRemainingCycleSurvivesARestart) {
    time->setSpeed(3);
    // No plants and no hold: nothing remains and nothing is held at the next launch.
    time->saveCycleRemaining();
    EXPECT_EQ(settings.object("cicloResiduo"), DefaultsValue(0.0));

    // Three quarters of a 60 s cycle leave 15 s. The hold ends in 5 s, sooner than that, so the
    // longer 15 s are stored.
    addPlant(0.75, 60);
    time->holdCyclesUntil(t + 5);
    time->saveCycleRemaining();
    EXPECT_DOUBLE_EQ(settings.get(PlantTime::cycleRemainingSetting), 15);

    // Time stands still while the screen is off.
    time->setScreen(true, std::nullopt);
    // The plant's start is shifted only when the screen comes back, so saving during the pause has
    // to count from the moment the screen went off. Counting from now would leave nothing of the
    // 15 s.
    t += 30;
    time->saveCycleRemaining();
    EXPECT_DOUBLE_EQ(settings.get(PlantTime::cycleRemainingSetting), 15);

    // The next launch holds its first cycle back for what remained.
    dropDesktop();
    makeDesktop();
    std::string out = logged([&] { time->resumeCycle(); });
    EXPECT_DOUBLE_EQ(time->holdUntil(), t + 15);
    EXPECT_NE(out.find("ciclo ripreso: mancano 15 s di schermo acceso"), std::string::npos);
}

// A stored remainder holds the first cycle back at most for a cycle of the speed the launch starts with,
// so that a remainder stored at a slower speed, or by hand, never freezes growth.
TEST_F(PlantTimeTest, TheRemainingCycleIsHeldToACycleOfTheCurrentSpeed) {
    struct Row {
        const char* name;
        int64_t speed;
        DefaultsValue stored;
        double held;  // seconds from now
    };
    // Index 1 takes 10 s a cycle, 7 takes 1 s and 3 takes 60 s, and these are the caps. So 4 s
    // pass unchanged, 3000 s become 10, and 1e308 becomes 1 or 60. A whole number is accepted like
    // a real one, while a text counts as nothing even if it reads like a number.
    const Row rows[] = {
        {"a remainder within the cycle", 1, 4.0, 4},
        {"a remainder of a slower speed", 1, 3000.0, 10},
        {"the largest real", 7, 1e308, 1},
        {"an integer beyond every cycle", 1, int64_t{1} << 62, 10},
        {"below zero", 1, -5.0, 0},
        {"a text", 1, std::string("1e308"), 0},
        {"time stopped: the last running speed's cycle", 0, 1e308, 60},
    };
    for (const Row& row : rows) {
        // The settings are written between the old desktop and the new one, so the old one cannot
        // overwrite them and the new one finds them when it is made.
        dropDesktop();
        settings.setObject("speed", row.speed);
        settings.setObject("lastRunning", int64_t{3});
        settings.setObject("cicloResiduo", row.stored);
        makeDesktop();
        addPlant(0.5);
        time->resumeCycle();
        // A hold in the past holds nothing back, so it is counted as 0 and not as a negative time.
        EXPECT_DOUBLE_EQ(std::max(time->holdUntil() - t, 0.0), row.held) << row.name;
    }
}

TEST_F(PlantTimeTest, AnAdvanceRunsSeveralStepsAsOneMorphAndHoldsTheNextCycle) {
    time->setSpeed(6);
    auto plant = addPlant(0.5);
    // Half of 14400 s is still to go, so the interrupted cycle would have ended 7200 s from now.
    const double end = plant->shown.clock.cycleStart + plant->shown.clock.cycleDuration;
    std::string out = logged([&] {
        time->advance(7);
        EXPECT_TRUE(settle());
    });
    // Seven steps are computed but a single scene goes in, shown as one passage of 3 s. The next
    // cycle then waits until the interrupted one would have ended, so advancing by hand does not
    // bring it forward.
    EXPECT_EQ(plant->shown.view.made().cycle, 7);
    EXPECT_EQ(plant->shown.clock.cycleDuration, 3);
    EXPECT_EQ(time->holdUntil(), end);
    EXPECT_NE(out.find("+7 cicli, passo 7, 1 piante: "), std::string::npos) << out;
}

// Plant time at a cycle a second after a first cycle whose work took 0.4 s of its clock, so that the
// next cycle's work starts 0.6 s before the passage ends.
class CycleAheadTest : public test::DesktopTest {
protected:
    // The 0.4 s pass between starting the job and its scene going in, which is what the plant time
    // measures as the cost of a cycle. On return the passage has just begun, so the caller's t is
    // its start.
    std::shared_ptr<Plant> grownOnce() {
        time->setSpeed(7);
        auto plant = addPlant(1.0, 1);
        logged([&] {
            time->startCycleIfPlaying(false);
            t += 0.4;
            EXPECT_TRUE(settle());
        });
        return plant;
    }

    // Starts the next cycle and lets its work hand the scenes over, which then wait for the passage.
    void startAhead() {
        time->startCycleIfPlaying(false);
        ASSERT_EQ(jobs.count(), 1);
        // Draining finishes the computing, but the result reaches this thread through the event
        // loop, so events are processed until the delayed insertion shows up in laterJobs.
        work.drain();
        ASSERT_TRUE(test::processEventsUntil([&] { return !laterJobs.empty(); }));
    }
};

TEST_F(CycleAheadTest, TheWorkStartsAheadAndItsScenesGoInWhenThePassageEnds) {
    auto plant = grownOnce();
    const double passageStart = t;
    ASSERT_EQ(plant->shown.view.made().cycle, 1);
    // Checked before the optional is dereferenced below. The passage lasts 1 s and the lead is 0.6
    // s, which gives 0.4 s after its start.
    ASSERT_TRUE(time->cycleStartsAt(t));
    EXPECT_DOUBLE_EQ(*time->cycleStartsAt(t), passageStart + 0.4);

    t = passageStart + 0.3;
    time->startCycleIfPlaying(false);
    EXPECT_EQ(jobs.count(), 0) << "too early for the work";

    t = passageStart + 0.5;
    logged([&] { startAhead(); });
    EXPECT_EQ(plant->shown.view.made().cycle, 1) << "the passage runs on with the first cycle";
    ASSERT_EQ(laterJobs.size(), size_t{1});
    // Started at 0.5 s of a 1 s passage, so the scenes have 0.5 s left to wait.
    EXPECT_NEAR(laterJobs.front().delay, 0.5, 1e-9);

    t = passageStart + 1;
    logged([&] { runLater(); });
    EXPECT_EQ(plant->shown.view.made().cycle, 2);
    // The new cycle begins exactly where the old passage ended, so the work done ahead leaves no
    // gap between the two.
    EXPECT_EQ(plant->shown.clock.cycleStart, passageStart + 1);
    EXPECT_EQ(jobs.count(), 0);
}

TEST_F(CycleAheadTest, WhatChangesThePlantsWhileACycleWaitsFindsItIn) {
    struct Row {
        const char* name;
        std::function<void(CycleAheadTest&, const std::shared_ptr<Plant>&)> change;
        std::function<void(const Plant&)> check;
    };
    // In each row the waiting cycle has to go in before the change is applied. Otherwise the edit
    // would work on the old model and then be overwritten, or the time would stop with a computed
    // cycle still outstanding.
    const std::vector<Row> rows = {
        {"an edit, whose scene is not replaced by the cycle's",
         [](CycleAheadTest& f, const std::shared_ptr<Plant>& plant) {
             // The odd duration marks this scene: if the cycle's own scene replaced it, the clock
             // would show 1 s instead of 0.6.
             f.scenes->modify(plant, {.passage = Passage::morph(0.6)}, nullptr);
         },
         [](const Plant& plant) { EXPECT_EQ(plant.shown.clock.cycleDuration, 0.6); }},
        {"held time", [](CycleAheadTest& f, const std::shared_ptr<Plant>&) { f.time->holdTime(true); },
         [](const Plant& plant) { EXPECT_EQ(plant.shown.clock.frozenProgress, 0.0); }},
        {"stopped time", [](CycleAheadTest& f, const std::shared_ptr<Plant>&) { f.time->setSpeed(0); },
         [](const Plant&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dropDesktop();
        desk.replaceAll({});
        // startAhead() waits for laterJobs to fill, so an entry left by the previous row would end
        // that wait too early.
        laterJobs.clear();
        makeDesktop();
        auto plant = grownOnce();
        t += 0.5;
        logged([&] { startAhead(); });
        ASSERT_EQ(plant->shown.view.made().cycle, 1);
        logged([&] {
            row.change(*this, plant);
            EXPECT_TRUE(settle());
            // The delayed insertion still fires after the change already brought the cycle in. It
            // must then do nothing: the plant stays at cycle 2, and the clock checked below is
            // still the one the change left.
            runLater();
        });
        EXPECT_EQ(plant->shown.view.made().cycle, 2);
        EXPECT_EQ(jobs.count(), 0);
        row.check(*plant);
    }
}

}  // namespace
}  // namespace verdany
