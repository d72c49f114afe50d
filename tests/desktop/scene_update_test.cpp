// The one-plant edit, the quiet edit and what each passage does to a plant's draw states and clock.

#include <gtest/gtest.h>

#include "core/species.h"
#include "desktop/desktop_fixture.h"
#include "desktop/next_scene.h"
#include "desktop/plant_growth.h"
#include "render/draw_state.h"
#include "render/plant3d_mesh.h"

namespace verdany {
namespace {

using SceneUpdateTest = test::DesktopTest;

TEST_F(SceneUpdateTest, EachPassageStartsTheAnimationWhereItSays) {
    auto plant = addPlant(1.0);
    nextScene(plant->growth, Passage::reset(), nullptr, false);
    const auto first = plant->growth.drawn;
    ASSERT_TRUE(first);
    EXPECT_EQ(plant->growth.prevDrawn, first);

    plant->growth.model.step(plant->growth.light);
    nextScene(plant->growth, Passage::cycle(10), nullptr, false);
    const auto second = plant->growth.drawn;
    EXPECT_EQ(plant->growth.prevDrawn, first);
    EXPECT_NE(second, first);

    // `keep` pairs the same start with a new end; so does an absent passage.
    nextScene(plant->growth, Passage::keep(), nullptr, false);
    EXPECT_EQ(plant->growth.prevDrawn, first);
    nextScene(plant->growth, std::nullopt, nullptr, false);
    EXPECT_EQ(plant->growth.prevDrawn, first);

    // Only a solid species keeps a 3D past.
    EXPECT_EQ(plant->growth.drawn3 != nullptr, plant->growth.model.solid());
    auto ivy = test::plantIn(dir_ / "ivy", 9);
    ivy->growth.model = GrowthModel(Species::edera(), {300, 170}, 7, 1.0);
    ivy->growth.drawn3 = std::make_shared<const Plant3DPast>();
    ivy->growth.prevDrawn3 = ivy->growth.drawn3;
    NextScene next = nextScene(ivy->growth, Passage::cycle(10), nullptr, false);
    EXPECT_FALSE(ivy->growth.drawn3);
    EXPECT_FALSE(ivy->growth.prevDrawn3);
    EXPECT_FALSE(next.mesh);
}

TEST_F(SceneUpdateTest, ASolidPlantGetsAMeshAtEveryScene) {
    auto plant = addPlant(1.0);
    plant->growth.model = GrowthModel(Species::latifoglia(), {300, 170}, 7, 1.0);
    if (!plant->growth.model.solid()) GTEST_SKIP() << "the broadleaf is drawn flat";
    NextScene first = nextScene(plant->growth, Passage::reset(), nullptr, false);
    ASSERT_TRUE(first.mesh);
    // A reset starts and ends at the same past, kept once.
    EXPECT_EQ(plant->growth.prevDrawn3, plant->growth.drawn3);
    plant->growth.model.step(plant->growth.light);
    const std::shared_ptr<const Plant3DPast> before = plant->growth.drawn3;
    NextScene second = nextScene(plant->growth, Passage::cycle(10), nullptr, false);
    ASSERT_TRUE(second.mesh);
    EXPECT_GE(second.scene.maxMove, second.mesh->maxMove);
    // The new past moved into the plant's state; the cycle's start is the last one.
    EXPECT_EQ(*plant->growth.drawn3,
              Plant3DMesh(plant->growth.model, &plant->growth.light, before.get(), false).past);
    EXPECT_NE(*plant->growth.drawn3, *before);
    EXPECT_EQ(plant->growth.prevDrawn3, before);
    EXPECT_TRUE(second.mesh->past.axes.empty());
}

TEST_F(SceneUpdateTest, AFlatSceneOfASolidPlantHasNoMeshAndTheNextMeshStandsStill) {
    auto plant = addPlant(1.0);
    PlantGrowth& growth = plant->growth;
    growth.model = GrowthModel(Species::latifoglia(), {300, 170}, 7, 1.0);
    if (!growth.model.solid()) GTEST_SKIP() << "the broadleaf is drawn flat";
    const double shade = DrawStateTunables{}.depthShade;
    nextScene(growth, Passage::reset(), nullptr, false);
    ASSERT_TRUE(growth.drawn3);
    for (int i = 0; i < 2; ++i) growth.model.step(growth.light);
    NextScene flat = nextScene(growth, Passage::cycle(10), nullptr, false, {}, shade, SolidMesh::none);
    EXPECT_FALSE(flat.mesh);
    EXPECT_FALSE(growth.drawn3);
    EXPECT_FALSE(growth.prevDrawn3);
    ASSERT_TRUE(growth.drawn);
    EXPECT_GT(flat.scene.maxMove, 0);

    // Once the plant is drawn in 3D again, its first mesh does not morph from the past of cycles ago.
    NextScene solid = nextScene(growth, Passage::keep(), nullptr, false, {}, shade, SolidMesh::made);
    ASSERT_TRUE(solid.mesh);
    EXPECT_EQ(solid.mesh->maxMove, 0);
    EXPECT_TRUE(growth.drawn3);
}

TEST(GivesUpEnds, OnlyCyclesHoursApartGiveUpTheirEndStates) {
    struct Row {
        const char* name;
        Passage passage;
        bool givesUp;
    };
    const Row rows[] = {
        {"a natural cycle", Passage::cycle(8 * 3600), true},
        {"the shortest cycle that gives up", Passage::cycle(kEndsGivenUpFrom), true},
        {"a cycle a second", Passage::cycle(1), false},
        {"a cycle just short of it", Passage::cycle(kEndsGivenUpFrom - 1), false},
        {"a long morph", Passage::morph(8 * 3600), false},
        {"keep", Passage::keep(), false},
        {"reset", Passage::reset(), false},
    };
    for (const Row& row : rows) EXPECT_EQ(givesUpEnds(row.passage), row.givesUp) << row.name;
}

void expectSameState(const DrawState& a, const DrawState& b, const char* what) {
    EXPECT_EQ(a.axes, b.axes) << what;
    EXPECT_EQ(a.axisIndex, b.axisIndex) << what;
    EXPECT_EQ(a.leaves, b.leaves) << what;
    EXPECT_EQ(a.leafIndex, b.leafIndex) << what;
    EXPECT_EQ(a.buds, b.buds) << what;
    EXPECT_EQ(a.budOrder, b.budOrder) << what;
    EXPECT_EQ(a.stubs, b.stubs) << what;
    EXPECT_EQ(a.alive, b.alive) << what;
    EXPECT_EQ(a.pos, b.pos) << what;
    EXPECT_EQ(a.parent, b.parent) << what;
    EXPECT_EQ(a.start, b.start) << what;
    EXPECT_EQ(a.bounds, b.bounds) << what;
    EXPECT_EQ(a.spin, b.spin) << what;
}

// Two plants in lockstep, one on cycles hours long that give up their end states and one on short cycles
// that keep them: every passage after starts from the same states, and the scenes are the same.
TEST_F(SceneUpdateTest, EndStatesGivenUpAreMadeAgainAsTheyWere) {
    auto plant = addPlant(1.0);
    PlantGrowth& slow = plant->growth;
    slow.model = GrowthModel(Species::latifoglia(), {300, 170}, 7, 1.0);
    for (int i = 0; i < 12; ++i) slow.model.step(slow.light);
    nextScene(slow, Passage::reset(), nullptr, false);
    PlantGrowth kept{GrowthModel::copying(slow.model),
                     slow.light,
                     slow.drawn,
                     slow.prevDrawn,
                     slow.drawn3,
                     slow.prevDrawn3};
    const bool solid = slow.drawn3 != nullptr;
    auto expectSame = [&](const NextScene& a, const NextScene& b, const char* what) {
        ASSERT_TRUE(slow.prevDrawn && kept.prevDrawn) << what;
        expectSameState(*slow.prevDrawn, *kept.prevDrawn, what);
        EXPECT_EQ(a.scene.bounds, b.scene.bounds) << what;
        EXPECT_EQ(a.scene.maxMove, b.scene.maxMove) << what;
        EXPECT_EQ(a.scene.wood.size(), b.scene.wood.size()) << what;
        EXPECT_EQ(a.scene.leaves.size(), b.scene.leaves.size()) << what;
        // A past made again keeps the start of its leaves as a first mesh would, which no mesh reads:
        // the meshes that grow from it are what must be the same.
        EXPECT_EQ(slow.prevDrawn3 != nullptr, solid) << what;
        ASSERT_EQ(a.mesh != nullptr, solid) << what;
        if (a.mesh && b.mesh) {
            EXPECT_EQ(a.mesh->woodVertices, b.mesh->woodVertices) << what;
            EXPECT_EQ(a.mesh->woodIndices, b.mesh->woodIndices) << what;
            EXPECT_EQ(a.mesh->leaves, b.mesh->leaves) << what;
            EXPECT_EQ(a.mesh->maxMove, b.mesh->maxMove) << what;
            EXPECT_EQ(a.mesh->twigStage.from, b.mesh->twigStage.from) << what;
        }
    };
    auto step = [&] {
        slow.model.step(slow.light);
        kept.model.step(kept.light);
    };

    step();
    NextScene a = nextScene(slow, Passage::cycle(8 * 3600), nullptr, false);
    NextScene b = nextScene(kept, Passage::cycle(10), nullptr, false);
    EXPECT_FALSE(slow.drawn);
    EXPECT_FALSE(slow.drawn3);
    ASSERT_TRUE(slow.ends);
    ASSERT_TRUE(kept.drawn);
    EXPECT_FALSE(kept.ends);
    expectSame(a, b, "the long cycle");
    // A falling leaf reads a state of its own and leaves the end given up.
    expectSameState(*endDrawState(slow), *kept.drawn, "the falling leaf's state");
    EXPECT_TRUE(slow.ends);

    step();
    a = nextScene(slow, Passage::cycle(10), nullptr, false);
    b = nextScene(kept, Passage::cycle(10), nullptr, false);
    EXPECT_FALSE(slow.ends);
    expectSame(a, b, "the cycle after");

    // A passage that settles while its ends are given up starts an edit from its end.
    step();
    nextScene(slow, Passage::cycle(8 * 3600), nullptr, false);
    nextScene(kept, Passage::cycle(10), nullptr, false);
    settlePassage(slow);
    settlePassage(kept);
    EXPECT_FALSE(slow.prevDrawn);
    a = nextScene(slow, Passage::keep(), nullptr, false);
    b = nextScene(kept, Passage::keep(), nullptr, false);
    expectSame(a, b, "an edit after the passage settled");
}

TEST_F(SceneUpdateTest, RemapMovesTheStartAndResizeCoversIt) {
    auto plant = addPlant(1.0);
    nextScene(plant->growth, Passage::reset(), nullptr, false);
    auto moved = [](const std::shared_ptr<const DrawState>& old) { return old->translated({-300, 0}); };
    NextScene next = nextScene(plant->growth, Passage::morph(1), moved, true);
    EXPECT_LE(next.scene.bounds.minX(), plant->growth.prevDrawn->bounds.minX());
    EXPECT_LT(next.scene.bounds.minX(), plant->growth.drawn->bounds.minX() - 250);
}

TEST_F(SceneUpdateTest, TheEditSetsTheClockAsItsPassageAsks) {
    auto plant = addPlant(0.4, 100);
    const double start = plant->shown.clock.cycleStart;
    scenes->modify(plant, {.passage = Passage::keep()}, nullptr);
    EXPECT_EQ(jobs.count(), 1);
    EXPECT_TRUE(plant->unsaved);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->shown.clock.cycleStart, start);
    EXPECT_NEAR(plant->shown.clock.progress(t), 0.4, 1e-6);

    // A morph runs also while time is held.
    time->holdTime(true);
    scenes->modify(plant, {.passage = Passage::morph(0.6)}, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->shown.clock.cycleDuration, 0.6);
    EXPECT_EQ(plant->shown.clock.cycleStart, t);
    EXPECT_FALSE(plant->shown.clock.frozenProgress);

    scenes->modify(plant, {.passage = Passage::reset()}, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->shown.clock.frozenProgress, 1.0);
    EXPECT_EQ(plant->growth.prevDrawn, plant->growth.drawn);
}

TEST_F(SceneUpdateTest, TheEditChangesTheModelLogsAndRunsItsCompletionAfterTheInstall) {
    auto plant = addPlant(1.0);
    bool changedOnWorkQueue = false;
    int64_t cycleSeen = -1;
    std::string out = logged([&] {
        scenes->modifyThen(plant, {.message = "innaffiata", .passage = Passage::reset(), .resize = true},
                           [&] {
                               changedOnWorkQueue = work.isCurrent();
                               plant->growth.model.step(plant->growth.light);
                               return [&] { cycleSeen = plant->shown.view.made().cycle; };
                           });
        EXPECT_TRUE(settle());
    });
    EXPECT_TRUE(changedOnWorkQueue);
    EXPECT_EQ(cycleSeen, 1);
    EXPECT_EQ(plant->info().cycle, 1);
    EXPECT_NE(out.find("Latifoglia 1: innaffiata ("), std::string::npos) << out;
    EXPECT_NE(out.find(" ms)"), std::string::npos) << out;
    // With resize the window was sized afresh from the new scene.
    EXPECT_FALSE(plant->shown.viewRect.isNull());
}

TEST_F(SceneUpdateTest, TheQuietEditTouchesNeitherTheJobsNorTheClock) {
    auto plant = addPlant(0.4, 100);
    const double start = plant->shown.clock.cycleStart;
    std::string out = logged([&] {
        scenes->modifyQuiet(plant, "acqua", SceneUpdater::setPotFill(plant, 0.79));
        EXPECT_EQ(jobs.count(), 0);
        work.drain();
        EXPECT_TRUE(test::processEventsUntil([&] { return plant->info().potFill > 0.5; }));
    });
    EXPECT_NEAR(plant->info().potFill, 0.79, 0.01);
    EXPECT_EQ(plant->shown.clock.cycleStart, start);
    EXPECT_FALSE(plant->growth.drawn);
    EXPECT_NE(out.find("Latifoglia 1: acqua\n"), std::string::npos) << out;
}

// Growth stops while a job is pending, so a job must leave the count exactly once.
TEST_F(SceneUpdateTest, AJobIsUncountedOnceWhateverBecomesOfIt) {
    PendingJobs counted;
    auto job = counted.begin();
    EXPECT_EQ(counted.count(), 1);
    job->end();
    job->end();
    EXPECT_EQ(counted.count(), 0);
    {
        auto dropped = counted.begin();
        auto copy = dropped;
        EXPECT_EQ(counted.count(), 1);
    }
    EXPECT_EQ(counted.count(), 0);

    // An edit of a plant taken off the desktop while its job runs still ends, and the next cycle starts.
    time->setSpeed(7);
    auto plant = addPlant(1.0, 1);
    scenes->modify(plant, {.passage = Passage::reset()}, nullptr);
    desk.remove(*plant);
    ASSERT_TRUE(settle());
    EXPECT_EQ(jobs.count(), 0);
    desk.add(plant);
    time->startCycleIfPlaying(false);
    EXPECT_EQ(jobs.count(), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plant->shown.view.made().cycle, 1);
}

}  // namespace
}  // namespace verdany
