// The one-plant edit, the quiet edit and what each passage does to a plant's draw states and clock.

#include <gtest/gtest.h>

#include "app/plant_time_fixture.h"
#include "app/scene_update.h"
#include "render/draw_state.h"
#include "render/plant3d_mesh.h"

namespace verdany {
namespace {

using SceneUpdateTest = test::PlantTimeTest;

TEST_F(SceneUpdateTest, EachPassageStartsTheAnimationWhereItSays) {
    auto plant = addPlant(1.0);
    // A reset makes the new state both start and end, so there is nothing to move between.
    nextScene(*plant, Passage::reset(), nullptr, false);
    const auto first = plant->drawn;
    ASSERT_TRUE(first);
    EXPECT_EQ(plant->prevDrawn, first);

    // Grows the model so that the next scene's end differs from its start; otherwise the check
    // that the two states differ could not hold.
    plant->model.step(plant->light);
    nextScene(*plant, Passage::cycle(10), nullptr, false);
    const auto second = plant->drawn;
    EXPECT_EQ(plant->prevDrawn, first);
    EXPECT_NE(second, first);

    // `keep` pairs the same start with a new end; so does an absent passage.
    nextScene(*plant, Passage::keep(), nullptr, false);
    EXPECT_EQ(plant->prevDrawn, first);
    nextScene(*plant, std::nullopt, nullptr, false);
    EXPECT_EQ(plant->prevDrawn, first);

    // Only a solid species keeps a 3D past.
    EXPECT_EQ(plant->drawn3.has_value(), plant->model.solid());
    auto ivy = test::plantIn(dir_ / "ivy", 9);
    ivy->model = GrowthModel(Species::edera(), {300, 170}, 7, 1.0);
    // Puts a 3D past by hand on a species that is drawn flat. The next scene must clear both ends,
    // so that no stale solid state is left to animate from.
    ivy->drawn3 = Plant3DPast{};
    ivy->prevDrawn3 = Plant3DPast{};
    NextScene next = nextScene(*ivy, Passage::cycle(10), nullptr, false);
    EXPECT_FALSE(ivy->drawn3);
    EXPECT_FALSE(ivy->prevDrawn3);
    EXPECT_FALSE(next.mesh);
}

TEST_F(SceneUpdateTest, ASolidPlantGetsAMeshAtEveryScene) {
    auto plant = addPlant(1.0);
    plant->model = GrowthModel(Species::latifoglia(), {300, 170}, 7, 1.0);
    // The checks below need a mesh, which only a solid species gets, so a flat broadleaf skips
    // them instead of failing.
    if (!plant->model.solid()) GTEST_SKIP() << "the broadleaf is drawn flat";
    NextScene first = nextScene(*plant, Passage::reset(), nullptr, false);
    ASSERT_TRUE(first.mesh);
    EXPECT_EQ(plant->prevDrawn3, plant->drawn3);
    plant->model.step(plant->light);
    NextScene second = nextScene(*plant, Passage::cycle(10), nullptr, false);
    ASSERT_TRUE(second.mesh);
    // The scene's largest move has to cover the mesh's too, or it would understate how far the
    // drawing travels.
    EXPECT_GE(second.scene.maxMove, second.mesh->maxMove);
    EXPECT_EQ(plant->drawn3, second.mesh->past);
}

TEST_F(SceneUpdateTest, RemapMovesTheStartAndResizeCoversIt) {
    auto plant = addPlant(1.0);
    nextScene(*plant, Passage::reset(), nullptr, false);
    // Shifts only the old state, 300 to the left; the new end stays where the model puts it.
    auto moved = [](const std::shared_ptr<const DrawState>& old) { return old->translated({-300, 0}); };
    NextScene next = nextScene(*plant, Passage::morph(1), moved, true);
    EXPECT_LE(next.scene.bounds.minX(), plant->prevDrawn->bounds.minX());
    // With resize on, the scene's bounds take in the shifted start as well as the end. The start
    // reaches about 300 further left, and asking for more than 250 leaves some slack.
    EXPECT_LT(next.scene.bounds.minX(), plant->drawn->bounds.minX() - 250);
}

TEST_F(SceneUpdateTest, TheEditSetsTheClockAsItsPassageAsks) {
    auto plant = addPlant(0.4, 100);
    const double start = plant->cycleStart;
    app->modify(plant, std::nullopt, Passage::keep(), false, false, nullptr, nullptr);
    // The job counts and the plant is marked unsaved as soon as the call returns, before the
    // result is installed.
    EXPECT_EQ(app->pending(), 1);
    EXPECT_TRUE(plant->unsaved);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->cycleStart, start);
    EXPECT_NEAR(plant->progress(t), 0.4, 1e-6);

    // A morph runs also while time is held.
    app->timeHeld = true;
    app->modify(plant, std::nullopt, Passage::morph(0.6), false, false, nullptr, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->cycleDuration, 0.6);
    EXPECT_EQ(plant->cycleStart, t);
    EXPECT_FALSE(plant->frozenProgress);

    // Time is still held here: the morph ran with no frozen progress, but a reset has nothing to
    // play and stands frozen at its end, 1.0.
    app->modify(plant, std::nullopt, Passage::reset(), false, false, nullptr, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->frozenProgress, 1.0);
    EXPECT_EQ(plant->prevDrawn, plant->drawn);
}

TEST_F(SceneUpdateTest, TheEditChangesTheModelLogsAndRunsItsCompletionAfterTheInstall) {
    auto plant = addPlant(1.0);
    bool changedOnWorkQueue = false;
    // No cycle has this number, so a completion that never ran is told from one that ran too early
    // and saw cycle 0.
    int64_t cycleSeen = -1;
    std::string out = logged([&] {
        // The change runs on the work queue and returns its completion, which runs after the new
        // scene is installed. That is why it can read cycle 1 from the plant's view, which the
        // model's step alone does not show.
        app->modifyThen(plant, "innaffiata", Passage::reset(), false, true, nullptr, [&] {
            changedOnWorkQueue = app->work.isCurrent();
            plant->model.step(plant->light);
            return [&] { cycleSeen = plant->view.cycle; };
        });
        EXPECT_TRUE(settle());
    });
    EXPECT_TRUE(changedOnWorkQueue);
    EXPECT_EQ(cycleSeen, 1);
    EXPECT_EQ(plant->info().cycle, 1);
    EXPECT_NE(out.find("Latifoglia 1: innaffiata ("), std::string::npos) << out;
    EXPECT_NE(out.find(" ms)"), std::string::npos) << out;
    // With resize the window was sized afresh from the new scene.
    EXPECT_FALSE(plant->viewRect.isNull());
}

TEST_F(SceneUpdateTest, TheQuietEditTouchesNeitherTheJobsNorTheClock) {
    auto plant = addPlant(0.4, 100);
    const double start = plant->cycleStart;
    std::string out = logged([&] {
        // The edit is not counted as a job, so waiting for the count to reach 0 would prove
        // nothing. The test drains the work queue itself and then waits for the pot's fill to
        // change.
        app->modifyQuiet(plant, "acqua", AppDelegate::setPotFill(plant, 0.79));
        EXPECT_EQ(app->pending(), 0);
        app->work.drain();
        // 0.5 only tells that the edit has landed; the value itself is checked below.
        EXPECT_TRUE(test::processEventsUntil([&] { return plant->info().potFill > 0.5; }));
    });
    EXPECT_NEAR(plant->info().potFill, 0.79, 0.01);
    EXPECT_EQ(plant->cycleStart, start);
    // No scene was built for this plant, so it still has no draw state.
    EXPECT_FALSE(plant->drawn);
    // The line ends right after the label, without the time in milliseconds that a counted edit
    // logs.
    EXPECT_NE(out.find("Latifoglia 1: acqua\n"), std::string::npos) << out;
}

// Growth stops while a job is pending, so a job must leave the count exactly once.
TEST_F(SceneUpdateTest, AJobIsUncountedOnceWhateverBecomesOfIt) {
    PendingJobs jobs;
    auto job = jobs.begin();
    EXPECT_EQ(jobs.count(), 1);
    job->end();
    // Ending twice must not take the count below 0 or uncount another job.
    job->end();
    EXPECT_EQ(jobs.count(), 0);
    {
        auto dropped = jobs.begin();
        // Both handles stand for one job, so the count stays 1; it falls when the last of them
        // goes, even though `end` was not called.
        auto copy = dropped;
        EXPECT_EQ(jobs.count(), 1);
    }
    EXPECT_EQ(jobs.count(), 0);

    // An edit of a plant taken off the desktop while its job runs still ends, and the next cycle starts.
    app->speedIndex = 7;
    auto plant = addPlant(1.0, 1);
    app->modify(plant, std::nullopt, Passage::reset(), false, false, nullptr, nullptr);
    // Empties only the desktop's list. The local pointer keeps the plant alive, so it can be put
    // back below.
    app->plants.clear();
    ASSERT_TRUE(settle());
    EXPECT_EQ(app->pending(), 0);
    app->plants.push_back(plant);
    app->startCycleIfPlaying(false);
    // Exactly 1: the dropped edit left nothing behind, and the new cycle is the only job.
    EXPECT_EQ(app->pending(), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->view.cycle, 1);
}

}  // namespace
}  // namespace verdany
