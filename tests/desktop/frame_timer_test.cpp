// The frame timer's wake-time rule as a policy over values, what a tick draws, and the plant windows.

#include <gtest/gtest.h>

#include <QPointer>

#include <QTimer>

#include "desktop/desktop_fixture.h"
#include "desktop/frame_policy.h"

namespace verdany {
namespace {

constexpr double kNow = 800'000'000;

// A plant running at `progress` of a passage of `seconds`, whose parts move `maxMove` points.
FramePlant running(double progress, double seconds, double maxMove = 10, double last = -1) {
    FramePlant plant{.maxMove = maxMove};
    plant.clock.start(kNow - progress * seconds, seconds);
    plant.clock.lastProgress = last;
    return plant;
}

TEST(FramePolicyTest, TheBudgetIsOneFramePerPixelAtLeastTwentyAtMostTheCap) {
    struct Row {
        const char* name;
        double seconds;
        double maxMove;
        FramePolicy policy;
        double budget;
    };
    const Row rows[] = {
        {"few pixels: twenty frames", 14400, 10, {}, 20},
        {"a short morph: the default cap", 1, 200, {}, 30},
        {"the cap chosen", 2, 500, {.maxFps = 10}, 20},
        {"the garden's zoom magnifies the move", 14400, 10, {.zoom = 4}, 40},
        {"two pixels per point", 14400, 30, {.pixelScale = 2}, 60},
    };
    for (const Row& row : rows)
        EXPECT_EQ(frameBudget(running(0.1, row.seconds, row.maxMove), row.policy), row.budget) << row.name;
}

TEST(FramePolicyTest, TheNextWakeKeepsEverySlowStep) {
    struct Row {
        const char* name;
        double last;
        double steps;
        double target;  // progress at which the plant wakes the timer
    };
    const Row rows[] = {
        {"one budget frame ahead", 0.10, 12, 0.15},
        {"held at the next slow step", 0.15, 12, 2.0 / 12},
        {"without slow steps", 0.15, 0, 0.20},
    };
    for (const Row& row : rows) {
        const FramePlant plant =
            running(row.target - 0.0005, 14400, 10, row.last);  // wakes within the minute
        const FramePlant plants[] = {plant};
        EXPECT_NEAR(frameWake(plants, {.slowPerCycle = row.steps}, {}, kNow),
                    plant.clock.cycleStart + 14400 * row.target + 0.001, 1e-6)
            << row.name;
    }
}

TEST(FramePolicyTest, AWakeInThePastOrAfterTheProgressWentBackIsOneBudgetFrameFromNow) {
    for (double last : {-1.0, 0.9, 0.02}) {
        const FramePlant plants[] = {running(0.5, 100, 10, last)};
        EXPECT_NEAR(frameWake(plants, {}, {}, kNow), kNow + 100.0 / 20, 1e-9) << last;
    }
}

TEST(FramePolicyTest, StillPlantsWakeTheTimerOnlyToShowTheirLastState) {
    FramePlant frozen = running(0.3, 14400);
    frozen.clock.frozenProgress = 0.3;
    frozen.clock.lastProgress = 0.2;
    EXPECT_EQ(frameWake({&frozen, 1}, {}, {}, kNow), kNow + 5);
    frozen.clock.lastProgress = 0.3;
    EXPECT_EQ(frameWake({&frozen, 1}, {}, {}, kNow), kNow + 60);
}

TEST(FramePolicyTest, ADueCycleWakesTheTimerSoon) {
    const FramePlant done = running(1.0, 10, 10, 1);
    struct Row {
        const char* name;
        CycleOutlook cycle;
        double wake;
    };
    const Row rows[] = {
        {"every plant finished", {.canStart = true}, kNow + 0.25},
        {"a short hold", {.canStart = true, .holdUntil = kNow + 7}, kNow + 7.001},
        {"a long hold", {.canStart = true, .holdUntil = kNow + 700}, kNow + 60},
        {"no cycle can start", {.canStart = false}, kNow + 60},
    };
    for (const Row& row : rows) EXPECT_EQ(frameWake({&done, 1}, {}, row.cycle, kNow), row.wake) << row.name;
}

TEST(FramePolicyTest, ATickDrawsOnlyWhatVisiblyChanged) {
    FramePlant plant = running(0.52, 100, 10, 0.5);  // 20 frames, one slow step from 0.5 to 0.5833
    const FramePolicy policy{.slowPerCycle = 12};
    EXPECT_FALSE(frameDue(plant, policy, kNow)) << "0.02 is less than three quarters of a budget frame";
    EXPECT_TRUE(frameDue(plant, policy, kNow + 2)) << "0.54";
    plant.clock.lastProgress = 0.54;
    EXPECT_FALSE(frameDue(plant, policy, kNow + 2)) << "nothing moved";
    plant.clock.lastProgress = 0.58;
    EXPECT_TRUE(frameDue(plant, policy, plant.clock.cycleStart + 100 * 0.59)) << "a new slow step";
    plant.drawn3D = true;
    EXPECT_FALSE(frameDue(plant, policy, plant.clock.cycleStart + 100 * 0.59)) << "3D has no slow steps";
    plant.clock.frozenProgress = 0.2;
    EXPECT_TRUE(frameDue(plant, policy, kNow)) << "a frozen plant showing another frame";
}

class FrameTimerTest : public test::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        windows->setPacing(false, 0);  // one pixel per point
    }
};

TEST_F(FrameTimerTest, TheTimerIsArmedForTheWakeButNotWhileTheScreenIsOff) {
    auto plant = addPlant(1.0, 10);
    test::shownOf(*plant).clock.lastProgress = 1;
    frames->schedule();
    ASSERT_NE(frames->armed(), nullptr);
    EXPECT_TRUE(frames->armed()->isSingleShot());
    EXPECT_EQ(frames->armed()->interval(), 250);

    // Never shorter than a thirtieth of a second.
    auto fast = addPlant(0.5, 0.1);
    test::shownOf(*fast).clock.lastProgress = 0.5;
    frames->schedule();
    EXPECT_EQ(frames->armed()->interval(), 34);

    logged([&] { time->setScreen(true, std::nullopt); });
    frames->schedule();
    EXPECT_EQ(frames->armed(), nullptr);
}

TEST_F(FrameTimerTest, ATickDrawsInTheGardenWhileItIsOpen) {
    test::RecordingGarden& open = openGarden();
    auto plant = addPlant(0.52, 100);
    test::shownOf(*plant).scene.maxMove = 10;
    test::shownOf(*plant).clock.lastProgress = 0.5;
    time->setSpeed(0);
    test::shownOf(*plant).clock.start(t - 0.52 * 100, 100);
    frames->tick();
    EXPECT_EQ(open.draws, 0);
    t += 2;
    frames->tick();
    EXPECT_EQ(open.draws, 1);
    EXPECT_NEAR(plant->shown.clock.lastProgress, 0.54, 1e-9);
    frames->tick();
    EXPECT_EQ(open.draws, 1);
}

TEST_F(FrameTimerTest, AWindowIsSizedOnTheGridAndOnlyGrows) {
    auto plant = addPlant(1.0);
    std::string out = logged([&] { EXPECT_TRUE(windows->growWindow(*plant, Rect{10, 10, 100, 100})); });
    EXPECT_EQ(plant->shown.viewRect, (Rect{0, 0, 128, 128}));
    EXPECT_NE(out.find("Latifoglia 1: finestra 128×128 pt"), std::string::npos) << out;
    EXPECT_FALSE(plant->shown.window) << "the window comes with its first picture";
    EXPECT_FALSE(windows->growWindow(*plant, Rect{20, 20, 50, 50}));
    EXPECT_TRUE(windows->growWindow(*plant, Rect{100, 100, 100, 100}));
    EXPECT_EQ(plant->shown.viewRect, (Rect{0, 0, 256, 256}));
    EXPECT_FALSE(windows->growWindow(*plant, Rect{-500, -500, 10, 10}));
    // Clipped to the screen.
    EXPECT_TRUE(windows->growWindow(*plant, Rect{1400, 850, 100, 100}));
    EXPECT_EQ(plant->shown.viewRect, (Rect{0, 0, 1440, 900}));
}

// What the driver keeps of the frames drawn goes once every plant with a window is at rest after its
// frame: once for each time they come to rest, never while one of them is on its way.
TEST_F(FrameTimerTest, TheDrawnFramesAreLetGoOnceEveryPlantIsAtRest) {
    auto shownAll = [&](int64_t frames) {
        return test::processEventsUntil(
            [&] { return windows->framesInFlight() == 0 && windows->framesShown() == frames; });
    };
    auto settled = addPlant(1.0, 10);
    ASSERT_TRUE(windows->growWindow(*settled, Rect{100, 100, 100, 100}));
    windows->drawFrame(*settled);
    windows->drawFrame(*settled);
    ASSERT_TRUE(shownAll(2));
    EXPECT_EQ(windows->releases(), 1) << "after the frame asked for meanwhile, not before it";

    auto moving = addPlant(0.5, 100);
    addPlant(0.5, 100);  // no window: it draws nothing
    ASSERT_TRUE(windows->growWindow(*moving, Rect{300, 100, 100, 100}));
    windows->drawFrame(*settled);
    windows->drawFrame(*moving);
    ASSERT_TRUE(shownAll(4));
    EXPECT_EQ(windows->releases(), 1) << "a plant on its way draws again soon";

    // Time held stops it where it is.
    test::shownOf(*moving).clock.frozenProgress = moving->shown.clock.lastProgress;
    windows->drawFrame(*settled);
    ASSERT_TRUE(shownAll(5));
    EXPECT_EQ(windows->releases(), 2);

    // One on its way through a passage of an hour draws its next frame minutes later.
    auto slow = addPlant(0.5, 3600);
    ASSERT_TRUE(windows->growWindow(*slow, Rect{500, 100, 100, 100}));
    windows->drawFrame(*slow);
    ASSERT_TRUE(shownAll(6));
    EXPECT_EQ(windows->releases(), 3);
}

// A plant at the end of its passage may rest for hours: the target its frames are drawn into goes once
// its last frame is shown, and the next frame makes it again; a plant on its way keeps it, unless its
// passage is so long that its frames come minutes apart.
TEST_F(FrameTimerTest, OnlyAFrameAtThePassagesEndOrFarFromTheNextLetsItsTargetGo) {
    const struct {
        const char* name;
        double progress;
        double seconds;
        bool kept;
    } rows[] = {
        {"at the passage's end", 1.0, 100, false},
        {"on its way", 0.5, 100, true},
        {"on its way through a passage of an hour", 0.5, 3600, false},
    };
    int64_t shown = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto plant = addPlant(row.progress, row.seconds);
        ASSERT_TRUE(windows->growWindow(*plant, Rect{100, 100, 100, 100}));
        for (int frame = 0; frame < 2; ++frame) {
            windows->drawFrame(*plant);
            ASSERT_TRUE(test::processEventsUntil(
                [&] { return windows->framesInFlight() == 0 && windows->framesShown() == shown + 1; }));
            ++shown;
            EXPECT_EQ(plant->shown.frameTarget != nullptr, row.kept);
            EXPECT_FALSE(plant->shown.window->view->plantLayer.contents.isNull());
        }
    }
}

// A window is shown only with a picture, and one that must grow is replaced by a window of the new size
// once that one has painted the new picture; the old one is never moved or resized meanwhile.
TEST_F(FrameTimerTest, AWindowAppearsWithItsPictureAndAGrownOneTakesItsPlaceOncePainted) {
    auto plant = addPlant(0.5);
    ASSERT_TRUE(windows->growWindow(*plant, Rect{100, 100, 100, 100}));
    windows->drawFrame(*plant);
    EXPECT_FALSE(plant->shown.window) << "nothing is shown before the picture is read back";
    EXPECT_EQ(windows->framesInFlight(), 1);
    windows->drawFrame(*plant);
    EXPECT_EQ(windows->framesInFlight(), 1) << "the next frame waits for the one being read";
    ASSERT_TRUE(test::processEventsUntil([&] {
        return windows->framesInFlight() == 0 && windows->framesShown() == 2;
    })) << "the frame asked for meanwhile follows the first";
    ASSERT_TRUE(plant->shown.window);
    TreeWindow* first = plant->shown.window.get();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(plant->shown.windowRect, (Rect{64, 64, 192, 192}));
    EXPECT_FALSE(first->view->plantLayer.contents.isNull());
    EXPECT_FALSE(first->view->wear().contents().isNull()) << "the pot comes with the first picture";
    const QRect before = first->geometry();

    ASSERT_TRUE(windows->growWindow(*plant, Rect{100, 100, 300, 100}));
    EXPECT_EQ(plant->shown.window.get(), first) << "the window waits for the grown picture";
    windows->drawFrame(*plant);
    QPointer<TreeWindow> old(first);
    ASSERT_TRUE(test::processEventsUntil([&] { return plant->shown.window.get() != first; }));
    EXPECT_EQ(plant->shown.windowRect, (Rect{64, 64, 384, 192}));
    EXPECT_EQ(plant->shown.window->geometry().size(), QSize(384, 192));
    if (old) {
        EXPECT_EQ(old->geometry(), before) << "the old window keeps its place while it waits";
        if (plant->shown.retiring) {
            EXPECT_EQ(plant->shown.retiring.get(), old.data());
        }
    }
    ASSERT_TRUE(test::processEventsUntil([&] { return !plant->shown.retiring; }))
        << "the old window steps down once the new one painted";
    if (old) {
        EXPECT_EQ(old->geometry(), before) << "it vanishes where it stood";
    }
    ASSERT_TRUE(test::processEventsUntil([&] { return old.isNull(); })) << "and goes soon after";
    EXPECT_TRUE(plant->shown.window->isVisible());
}

TEST_F(FrameTimerTest, ReorderingMovesAPlantWithinTheStackAndAnnouncesIt) {
    auto first = addPlant(1.0);
    auto second = addPlant(1.0);
    int announced = 0;
    desk.onOrderChanged = [&] { ++announced; };
    std::string out = logged([&] {
        EXPECT_FALSE(desk.reorder(*second, 1));
        EXPECT_FALSE(desk.reorder(*first, -1));
    });
    EXPECT_TRUE(out.empty()) << out;
    EXPECT_EQ(announced, 0);
    out = logged([&] { EXPECT_TRUE(desk.reorder(*first, 1)); });
    EXPECT_EQ(desk.plants().front(), second);
    EXPECT_EQ(announced, 1);
    EXPECT_NE(out.find("Latifoglia 1: più avanti (1 → 2 di 2)"), std::string::npos) << out;
}

}  // namespace
}  // namespace verdany
