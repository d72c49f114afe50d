// The frame timer's wake-time rule and what a tick draws, with an injected clock.

#include <gtest/gtest.h>

#include <QTimer>

#include "app/plant_time_fixture.h"

namespace verdany {
namespace {

// Time is the fixture's `t`, moved by hand, so wake times can be compared exactly. addPlant takes
// the current progress and then the cycle length in seconds, 14400 when left out.
class FrameTimerTest : public test::PlantTimeTest {
protected:
    void SetUp() override {
        PlantTimeTest::SetUp();
        app->retina = false;  // one pixel per point
        app->speedIndex = 6;
    }
};

TEST_F(FrameTimerTest, TheBudgetIsOneFramePerPixelAtLeastTwentyAtMostTheCap) {
    auto slow = addPlant(0.1);
    slow->scene.maxMove = 10;
    // Ten pixels of movement would give 10 frames, so the minimum of 20 applies.
    EXPECT_EQ(app->frameBudget(*slow), 20);
    auto morph = addPlant(0.1, 1);
    morph->scene.maxMove = 200;
    // 200 pixels are limited by the rate: 30 frames a second over a one-second cycle. Below, a
    // maxFps of 10 over two seconds gives 20.
    EXPECT_EQ(app->frameBudget(*morph), 30);
    app->maxFps = 10;
    auto shortPassage = addPlant(0.1, 2);
    shortPassage->scene.maxMove = 500;
    EXPECT_EQ(app->frameBudget(*shortPassage), 20);
    // The garden's zoom magnifies the movement.
    app->maxFps = 0;
    // 10 pixels at zoom 4 make 40 frames. A maxFps of 0 does not mean a cap of zero frames, or the
    // budget would not rise here.
    openGarden().zoomValue = 4;
    EXPECT_EQ(app->frameBudget(*slow), 40);
}

TEST_F(FrameTimerTest, TheNextWakeKeepsEverySlowStep) {
    struct Row {
        const char* name;
        double last;
        double steps;
        double target;  // progress at which the plant wakes the timer
    };
    // With 20 frames a budget frame is 0.05 of progress. From 0.10 it reaches 0.15, before the
    // slow step at 2/12 (0.1667). From 0.15 it would reach 0.20 and jump over that step, so the
    // step wins; with no steps 0.20 stands.
    const std::vector<Row> rows = {
        {"one budget frame ahead", 0.10, 12, 0.15},
        {"held at the next slow step", 0.15, 12, 2.0 / 12},
        {"without slow steps", 0.15, 0, 0.20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // frameWake answers for all plants together, so one left from the previous row could
        // decide the wake.
        app->plants.clear();
        app->slowPerCycle = row.steps;
        // 0.0005 of 14400 seconds is 7.2 seconds before the target, well inside the 60-second
        // limit on a wait. The extra 0.001 expected below puts the wake just past the target.
        auto plant = addPlant(row.target - 0.0005);  // wakes within the minute
        plant->scene.maxMove = 10;  // 20 frames
        plant->lastProgress = row.last;
        EXPECT_NEAR(app->frameWake(t), plant->cycleStart + 14400 * row.target + 0.001, 1e-6);
    }
}

TEST_F(FrameTimerTest, AWakeInThePastOrAfterTheProgressWentBackIsOneBudgetFrameFromNow) {
    // The plant stands at 0.5. From -1 and 0.02 the next frame was due long ago, and 0.9 lies
    // ahead of the present progress. All three wait one frame, 100 s / 20 = 5 s.
    for (double last : {-1.0, 0.9, 0.02}) {
        SCOPED_TRACE(last);
        app->plants.clear();
        auto plant = addPlant(0.5, 100);
        plant->scene.maxMove = 10;
        plant->lastProgress = last;
        EXPECT_NEAR(app->frameWake(t), t + 100.0 / 20, 1e-9);
    }
}

TEST_F(FrameTimerTest, StillPlantsWakeTheTimerOnlyToShowTheirLastState) {
    auto frozen = addPlant(0.3);
    frozen->frozenProgress = 0.3;
    // The frozen state at 0.3 has not been drawn yet, so a wake is still owed. Once lastProgress
    // matches, only the 60-second limit remains.
    frozen->lastProgress = 0.2;
    EXPECT_EQ(app->frameWake(t), t + 5);
    frozen->lastProgress = 0.3;
    app->speedIndex = 0;  // no cycle can start either
    EXPECT_EQ(app->frameWake(t), t + 60);
}

TEST_F(FrameTimerTest, ADueCycleWakesTheTimerSoon) {
    auto plant = addPlant(1.0, 10);
    plant->lastProgress = 1;
    EXPECT_EQ(app->frameWake(t), t + 0.25);
    // A hold moves the wake to just after its end, but not beyond 60 seconds, so a hold of 700 is
    // met in several waits. While timeHeld is set the due cycle does not count.
    app->cycleHoldUntil = t + 7;
    EXPECT_EQ(app->frameWake(t), t + 7.001);
    app->cycleHoldUntil = t + 700;
    EXPECT_EQ(app->frameWake(t), t + 60);
    app->cycleHoldUntil = 0;
    app->timeHeld = true;
    EXPECT_EQ(app->frameWake(t), t + 60);
}

TEST_F(FrameTimerTest, TheTimerIsArmedForTheWakeButNotWhileTheScreenIsOff) {
    auto plant = addPlant(1.0, 10);
    plant->lastProgress = 1;
    app->scheduleFrame();
    ASSERT_NE(app->frameTimer, nullptr);
    EXPECT_TRUE(app->frameTimer->isActive());
    EXPECT_TRUE(app->frameTimer->isSingleShot());
    // The 0.25-second wait for a due cycle, in milliseconds.
    EXPECT_EQ(app->frameTimer->interval(), 250);

    // Never shorter than a thirtieth of a second.
    auto fast = addPlant(0.5, 0.1);
    fast->lastProgress = 0.5;
    app->scheduleFrame();
    // 1000 / 30 is 33.3 ms, rounded up, since 33 would be shorter than the minimum.
    EXPECT_EQ(app->frameTimer->interval(), 34);

    app->screenOffSince = t;
    app->scheduleFrame();
    // The timer is dropped, not merely stopped, so code using frameTimer has to allow for null.
    EXPECT_EQ(app->frameTimer, nullptr);
}

TEST_F(FrameTimerTest, ATickDrawsOnlyPlantsWhosePictureChanged) {
    test::RecordingGarden& garden = openGarden();
    app->slowPerCycle = 12;
    auto plant = addPlant(0.52, 100);  // 20 frames, one slow step from 0.5 to 0.5833
    plant->scene.maxMove = 10;
    plant->lastProgress = 0.5;
    app->speedIndex = 0;
    app->tick();
    EXPECT_EQ(garden.draws, 0);  // 0.02 is less than three quarters of a budget frame
    // A budget frame is 0.05, so the threshold is 0.0375. The 0.04 from 0.5 to 0.54 passes it,
    // while the 0.02 before did not.
    t += 2;                     // 0.54
    app->tick();
    EXPECT_EQ(garden.draws, 1);
    app->tick();
    EXPECT_EQ(garden.draws, 1);  // nothing moved

    // A new slow step is drawn at once, and so is a frozen plant showing an old frame.
    plant->lastProgress = 0.58;
    t = plant->cycleStart + 100 * 0.59;
    app->tick();
    EXPECT_EQ(garden.draws, 2);
    plant->frozenProgress = 0.2;
    app->tick();
    EXPECT_EQ(garden.draws, 3);
    EXPECT_EQ(plant->lastProgress, 0.2);
}

// growWindow returns true only when viewRect changes. The wanted area is joined to the present one
// and its edges pushed outwards to the grid: 110 becomes 128, 200 becomes 256. Areas already
// covered or wholly off the screen change nothing.
TEST_F(FrameTimerTest, AWindowIsSizedOnTheGridAndOnlyGrows) {
    auto plant = addPlant(1.0);
    std::string out = logged([&] { EXPECT_TRUE(app->growWindow(*plant, Rect{10, 10, 100, 100})); });
    EXPECT_EQ(plant->viewRect, (Rect{0, 0, 128, 128}));
    EXPECT_NE(out.find("Latifoglia 1: finestra 128×128 pt"), std::string::npos) << out;
    ASSERT_TRUE(plant->window);
    EXPECT_FALSE(app->growWindow(*plant, Rect{20, 20, 50, 50}));
    EXPECT_TRUE(app->growWindow(*plant, Rect{100, 100, 100, 100}));
    EXPECT_EQ(plant->viewRect, (Rect{0, 0, 256, 256}));
    EXPECT_FALSE(app->growWindow(*plant, Rect{-500, -500, 10, 10}));
    // Clipped to the screen.
    EXPECT_TRUE(app->growWindow(*plant, Rect{1400, 850, 100, 100}));
    EXPECT_EQ(plant->viewRect, (Rect{0, 0, 1440, 900}));
}

TEST_F(FrameTimerTest, ReorderingMovesAPlantWithinTheStack) {
    auto first = addPlant(1.0);
    auto second = addPlant(1.0);
    // Both moves would leave the stack, the last plant going forward and the first going back, so
    // they do nothing and log nothing.
    std::string out = logged([&] {
        app->reorder(*second, 1);
        app->reorder(*first, -1);
    });
    EXPECT_TRUE(out.empty()) << out;
    out = logged([&] { app->reorder(*first, 1); });
    EXPECT_EQ(app->plants.front(), second);
    EXPECT_NE(out.find("Latifoglia 1: più avanti (1 → 2 di 2)"), std::string::npos) << out;
    app->work.drain();
}

}  // namespace
}  // namespace verdany
