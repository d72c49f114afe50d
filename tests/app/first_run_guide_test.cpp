// The first-run guide as the application starts, replays and quits it.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "app/app_delegate.h"
#include "app/app_delegate_access.h"
#include "app/app_globals.h"
#include "app/application_log.h"
#include "base/log.h"
#include "desktop/history_queue.h"
#include "desktop/plant.h"
#include "desktop/prefs.h"
#include "garden/garden.h"
#include "guide/guide.h"
#include "platform/settings.h"
#include "pots/pot_kind.h"
#include "quiet_delegate.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

using test::owned;

// Matches may overlap, since the search resumes one character after the last hit: "aa" occurs
// twice in "aaa". An empty part still ends, one hit per position plus the end, so "ab" gives 3.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Delegates made within one test share the settings file and data directory, so destroying one and
// calling make() again acts as a relaunch of the same installation.
class FirstRunGuideTest : public ::testing::Test {
protected:
    void SetUp() override {
        verdany::test::qtApp();
        // Has to be set before a delegate is made. The last argument overwrites the value left by
        // the previous test, whose directory was a different one.
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        setLogSink(writeApplicationLog);
    }

    std::unique_ptr<AppDelegate> make() { return test::quietDelegate(settings); }
    void settle(AppDelegate& delegate) { test::settleWithCyclesHeld(delegate); }

    // A first launch, until its guide has begun.
    Guide& launchFirst(AppDelegate& delegate) {
        // The checks here are EXPECT because gtest's ASSERT macros only compile in functions
        // returning void, and this one returns the guide.
        delegate.applicationDidFinishLaunching();
        EXPECT_TRUE(delegate.firstRun());
        // The guide does not start inside the launch call itself, so events are pumped until the
        // delegate owns one.
        EXPECT_TRUE(verdany::test::processEventsUntil([&] { return owned(delegate).guide != nullptr; }, 60));
        settle(delegate);
        return *owned(delegate).guide;
    }

    template <class Body>
    std::string logged(Body body) {
        return test::printed(body);
    }

    verdany::test::TempDir dir_;
    // Declared after dir_ because its path is built from it; members are initialised in
    // declaration order.
    Settings settings{dir_ / "impostazioni.json"};
};

TEST_F(FirstRunGuideTest, AFirstLaunchStartsTheGuideAtTheNaturalSpeedWithTheIconLightOff) {
    auto delegate = make();
    EXPECT_EQ(owned(*delegate).time.speedIndex(), 6) << "a new user's speed";
    const std::string out = logged([&] { launchFirst(*delegate); });
    EXPECT_NE(out.find("guida del primo avvio: inizio"), std::string::npos) << out;
    EXPECT_EQ(owned(*delegate).guide->step(), Guide::Step::welcome);
    EXPECT_TRUE(owned(*delegate).guide->ticking());
    EXPECT_FALSE(settings.get(Prefs::finderIcons)) << "until the guide asks";
    EXPECT_EQ(settings.get(Prefs::speed), 6);
}

TEST_F(FirstRunGuideTest, AStoredSpeedIsKeptAsItIs) {
    // Stored before make(), because the speed is checked right after construction, without a
    // launch. The value 1 differs from the new user's 6, so a default cannot pass for it.
    settings.set(Prefs::speed, 1);
    auto delegate = make();
    EXPECT_EQ(owned(*delegate).time.speedIndex(), 1);
}

TEST_F(FirstRunGuideTest, ReplayingWhileAGuideRunsStartsNoSecondOne) {
    auto delegate = make();
    Guide& running = launchFirst(*delegate);
    const std::string out = logged([&] { owned(*delegate).statusMenu.onCommand(MenuCommand::showGuide); });
    // The same address shows the running guide was not replaced, and the log count shows that no
    // other one began.
    EXPECT_EQ(owned(*delegate).guide.get(), &running);
    EXPECT_EQ(count(out, "guida del primo avvio: inizio"), 0u) << out;

    // The delegate's pointer is null once this returns, so `running` must not be used below. The
    // replayed guide is compared with null only, as a new object could reuse the old address.
    running.finish();
    EXPECT_EQ(owned(*delegate).guide, nullptr) << "the application forgets a guide that ended";
    owned(*delegate).statusMenu.onCommand(MenuCommand::showGuide);
    ASSERT_NE(owned(*delegate).guide, nullptr) << "and the menu replays it";
    EXPECT_NE(owned(*delegate).guide.get(), nullptr);
}

TEST_F(FirstRunGuideTest, QuittingDuringTheTourEndsTheGuideAndTheNextLaunchFindsThePotWhole) {
    PotKind kind = PotKind::starter();
    {
        auto delegate = make();
        Guide& guide = launchFirst(*delegate);
        // Each step needs the one before: the tap leaves the welcome, then the tick notices the
        // placed pot and moves on to the species. Quitting there leaves a pot without a plant.
        guide.bubble().tapped(0);
        ASSERT_EQ(guide.step(), Guide::Step::pot);
        owned(*delegate).gardening.pots().placePot(kind, {500, 170});
        guide.tick();
        ASSERT_EQ(guide.step(), Guide::Step::species);
        // Settling happens inside the capture, so messages from work finished after the
        // termination call are searched too.
        const std::string out = logged([&] {
            delegate->applicationWillTerminate();
            settle(*delegate);
        });
        EXPECT_EQ(owned(*delegate).guide, nullptr);
        EXPECT_EQ(out.find("guida: saltata"), std::string::npos) << "no sprout planted while quitting";
    }
    // The first delegate is gone by now, so the pot can only come from what was stored on disk.
    // The first run also counts as over, though its guide was cut short.
    auto next = make();
    next->applicationDidFinishLaunching();
    settle(*next);
    EXPECT_FALSE(next->firstRun());
    ASSERT_EQ(owned(*next).desk.emptyPots().size(), 1u);
    EXPECT_EQ(owned(*next).desk.emptyPots()[0].kind.id, kind.id);
    EXPECT_EQ(owned(*next).desk.emptyPots()[0].base, (Point{500, 170}));
}

TEST_F(FirstRunGuideTest, QuittingRightAfterASkipKeepsThePlantItMadeWhole) {
    std::string uid;
    {
        auto delegate = make();
        Guide& guide = launchFirst(*delegate);
        // Skipping makes a plant by itself: the test has placed no pot and chosen no species.
        // Nothing settles between this and the termination, so the plant must survive without
        // extra time to be saved.
        guide.skip();
        ASSERT_EQ(owned(*delegate).desk.plants().size(), 1u);
        // Copied into a string outside the block, to outlive the delegate and recognise the same
        // plant after the relaunch.
        uid = owned(*delegate).desk.plants()[0]->uid;
        delegate->applicationWillTerminate();
        settle(*delegate);
    }
    auto next = make();
    next->applicationDidFinishLaunching();
    settle(*next);
    ASSERT_EQ(owned(*next).desk.plants().size(), 1u);
    const std::shared_ptr<Plant> plant = owned(*next).desk.plants()[0];
    EXPECT_EQ(plant->uid, uid);
    EXPECT_EQ(plant->pot().id, "plastica-piccolo");
    EXPECT_EQ(plant->shown.view.made().care.water, 1.0);
    EXPECT_FALSE(plant->shown.view.made().care.automatic);
    EXPECT_EQ(owned(*next).guide, nullptr) << "no guide after the first run";
}

}  // namespace
}  // namespace verdany
