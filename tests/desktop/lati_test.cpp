// Turning solid plants: a turn shows at once at a live angle and is rebuilt into the model once the
// plant is still, or, without live drawing, rebuilt at once; requests made meanwhile are coalesced.

#include <gtest/gtest.h>

#include <cmath>

#include "desktop/desktop_fixture.h"
#include "desktop/lati.h"
#include "render/plant3d_renderer.h"

namespace verdany {
namespace {

class LatiTest : public test::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        lati = std::make_unique<Lati>(Lati::Services{
            .desk = desk, .windows = *windows, .scenes = *scenes, .garden = garden, .clock = clock()});
    }
    void TearDown() override {
        settle();
        lati.reset();
        DesktopTest::TearDown();
    }

    // A plant shown with its first scene, at rest unless `progress` says otherwise.
    std::shared_ptr<Plant> shownPlant(double progress = 1.0) {
        auto plant = addPlant(progress);
        scenes->modify(plant, {.passage = Passage::keep()}, nullptr);
        settle();
        return plant;
    }

    int countOf(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    std::unique_ptr<Lati> lati;
};

TEST_F(LatiTest, APlantThatIsNotSolidIsLeftAlone) {
    auto plant = addPlant(1.0);
    plant->growth.model = GrowthModel(Species::edera(), {300, 170}, 7, 1.0);
    test::shownOf(*plant).view = ShownModel::asDrawn(GrowthModel::copying(plant->growth.model));
    lati->set(plant, 1.2);
    EXPECT_EQ(lati->angle(*plant), 0);
    EXPECT_EQ(jobs.count(), 0);
}

// Without live drawing a turn is rebuilt at once: from a plant at rest with a short morph when smooth
// and afresh when not; a plant whose cycle is still being animated keeps its clock.
TEST_F(LatiTest, WithoutLiveDrawingEveryTurnIsRebuiltAtOnce) {
    windows->setUse3D(false);
    struct Case {
        const char* name;
        double progress;
        bool smooth;
        std::optional<double> frozen;
        double duration;
    };
    const Case cases[] = {
        {"at rest, at once", 1.0, false, 1.0, 14400},
        {"at rest, smoothly", 1.0, true, std::nullopt, 0.25},
        {"during its cycle", 0.4, true, std::nullopt, 14400},
    };
    for (const Case& c : cases) {
        auto plant = shownPlant(c.progress);
        const double start = plant->shown.clock.cycleStart;
        const std::string out = logged([&] {
            lati->set(plant, -M_PI / 2, {.smooth = c.smooth});
            EXPECT_EQ(lati->angle(*plant), -M_PI / 2) << c.name;
            EXPECT_EQ(jobs.count(), 1) << c.name;
            ASSERT_TRUE(settle());
        });
        EXPECT_EQ(plant->growth.model.viewAngle, -M_PI / 2) << c.name;
        EXPECT_EQ(plant->shown.view.made().viewAngle, -M_PI / 2) << c.name;
        EXPECT_FALSE(plant->shown.liveYaw) << c.name;
        EXPECT_EQ(plant->shown.clock.frozenProgress, c.frozen) << c.name;
        EXPECT_EQ(plant->shown.clock.cycleDuration, c.duration) << c.name;
        if (c.progress < 1) {
            EXPECT_EQ(plant->shown.clock.cycleStart, start) << c.name;
        }
        EXPECT_NE(out.find(plant->shownName() + ": lato 270° (scena "), std::string::npos) << out;
        EXPECT_NE(out.find(" ms, 0 fotogrammi dal vivo)"), std::string::npos) << out;
    }
}

// Only one rebuild runs per plant; the requests made meanwhile leave the latest angle, built once more.
TEST_F(LatiTest, TurnsWhileARebuildRunsAreCoalesced) {
    windows->setUse3D(false);
    auto plant = shownPlant();
    int edits = 0;
    scenes->onEdited = [&] { ++edits; };
    const std::string out = logged([&] {
        lati->set(plant, 0.3);
        lati->set(plant, 0.6);
        lati->set(plant, 0.9);
        EXPECT_EQ(lati->angle(*plant), 0.9);
        ASSERT_TRUE(test::processEventsUntil([&] { return edits == 2 && jobs.count() == 0; }));
    });
    EXPECT_EQ(plant->growth.model.viewAngle, 0.9);
    EXPECT_EQ(countOf(out, ": lato "), 1) << out;
    EXPECT_NE(out.find(": lato 52°"), std::string::npos) << out;
}

TEST_F(LatiTest, AnAngleNextToZeroIsStoredAsZero) {
    windows->setUse3D(false);
    auto plant = shownPlant();
    lati->set(plant, 0.8);
    lati->set(plant, 5e-10);
    EXPECT_EQ(lati->angle(*plant), 0.0);
    EXPECT_FALSE(std::signbit(lati->angle(*plant)));
}

TEST(LatiDegreesTest, AnglesAreLoggedFrom0To360) {
    struct Case {
        const char* name;
        double angle;
        double degrees;
    };
    const Case cases[] = {
        {"zero", 0, 0},
        {"a quarter turn back", -M_PI / 2, 270},
        {"half a turn", M_PI, 180},
        {"one and a half turns", 3 * M_PI, 180},
        {"a turn and a quarter back", -2.5 * M_PI, 270},
    };
    for (const Case& c : cases) EXPECT_NEAR(Lati::degrees(c.angle), c.degrees, 1e-9) << c.name;
}

// Turned live, the plant shows at once at its angle with its round pot; the model is rebuilt once the
// plant has been still for the settle time.
class LiveTurnTest : public LatiTest {
protected:
    std::shared_ptr<Plant> livePlant() {
        // No growth cycle starts while the test waits for the settle time.
        time->stop();
        auto plant = shownPlant();
        windows->growWindow(*plant, potArea(plant->pot(), plant->shown.base));
        windows->layoutLayers(*plant);
        return plant;
    }
};

TEST_F(LiveTurnTest, ATurnShowsAtOnceAndIsRebuiltWhenStill) {
    auto plant = livePlant();
    if (!windows->active3D(*plant)) GTEST_SKIP() << "no 3D renderer here";
    const qint64 pot = plant->shown.window->view->wear().contents().cacheKey();
    const std::string out = logged([&] {
        lati->set(plant, 1.0);
        EXPECT_EQ(plant->shown.liveYaw, 1.0);
        EXPECT_EQ(lati->liveFrames(), 1);
        EXPECT_EQ(jobs.count(), 0);
        EXPECT_EQ(plant->growth.model.viewAngle, 0);
        EXPECT_NE(plant->shown.window->view->wear().contents().cacheKey(), pot);
        ASSERT_TRUE(test::processEventsUntil([&] { return !plant->shown.liveYaw && jobs.count() == 0; }, 20));
    });
    EXPECT_EQ(plant->growth.model.viewAngle, 1.0);
    EXPECT_EQ(plant->shown.renderer3->mesh()->yaw, 1.0);
    // At rest it is rebuilt with a short morph.
    EXPECT_EQ(plant->shown.clock.cycleDuration, 0.25);
    EXPECT_NE(out.find(": lato 57° (scena "), std::string::npos) << out;
    EXPECT_NE(out.find(" ms, 1 fotogrammi dal vivo)"), std::string::npos) << out;
}

// A smooth turn eases from the angle on show; a second one starts where the first has got to, and a
// turn at once stops it.
TEST_F(LiveTurnTest, SmoothTurnsStartFromTheAngleOnShow) {
    auto plant = livePlant();
    if (!windows->active3D(*plant)) GTEST_SKIP() << "no 3D renderer here";
    lati->set(plant, 2.0, {.smooth = true});
    EXPECT_EQ(plant->shown.liveYaw, 0.0);
    t += Lati::stepDuration / 2;
    const int64_t frames = lati->liveFrames();
    ASSERT_TRUE(test::processEventsUntil([&] { return lati->liveFrames() > frames; }, 5));
    EXPECT_NEAR(*plant->shown.liveYaw, 2.0 * 0.75, 1e-9);

    lati->set(plant, -1.0, {.smooth = true});
    EXPECT_NEAR(*plant->shown.liveYaw, 1.5, 1e-9);

    lati->set(plant, 0.5);
    EXPECT_EQ(plant->shown.liveYaw, 0.5);
    t += 1;
    const int64_t after = lati->liveFrames();
    test::processEventsUntil([] { return false; }, 0.1);
    EXPECT_EQ(lati->liveFrames(), after);
    EXPECT_EQ(plant->shown.liveYaw, 0.5);
    ASSERT_TRUE(test::processEventsUntil([&] { return !plant->shown.liveYaw && jobs.count() == 0; }, 20));
    EXPECT_EQ(plant->growth.model.viewAngle, 0.5);
}

// Leaving the garden settles every waiting turn at once, without waiting for its settle time.
TEST_F(LiveTurnTest, FlushRebuildsWaitingTurnsAtOnce) {
    auto plant = livePlant();
    if (!windows->active3D(*plant)) GTEST_SKIP() << "no 3D renderer here";
    lati->set(plant, 2.5);
    lati->flush();
    EXPECT_EQ(jobs.count(), 1);
    EXPECT_EQ(plant->shown.liveYaw, 2.5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->growth.model.viewAngle, 2.5);
    EXPECT_FALSE(plant->shown.liveYaw);
}

}  // namespace
}  // namespace verdany
