/*
 * Reverts garden actions through GardenUndo on a real desk with real work and history queues, and
 * checks the plants, pots, history files and log lines that result. Actions are mostly built by
 * hand: a test puts the desk into the state after the action, then hands the matching GardenAction
 * to undo. Model changes run on the work queue and history writes on the history queue, so a test
 * must wait for both, in that order, before it reads models or files. GardenUndo and PotOperations
 * share one UndoStack, which lets a removed pot take its own entries with it.
 */
#include <gtest/gtest.h>

#include <future>

#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "desktop/plant_history.h"
#include "garden/garden_undo.h"
#include "garden/pot_operations.h"
#include "garden/undo_stack.h"
#include "store/history_file.h"

namespace verdany {
namespace {

// A morph is chosen only when the first argument is 1 and the second 0; a first argument of 0.5,
// or a second of 1, keeps the running passage. The third argument is handed on as the morph's own
// value, as 0.6 and 1.5 show.
TEST(UndoPassage, KeepsARunningAnimationElseMorphs) {
    EXPECT_EQ(undoPassage(0.5, 0, 0.6), Passage::keep());
    EXPECT_EQ(undoPassage(1, 1, 0.6), Passage::keep());
    EXPECT_EQ(undoPassage(1, 0, 0.6), Passage::morph(0.6));
    EXPECT_EQ(undoPassage(1, 0, 1.5), Passage::morph(1.5));
}

// Reverting on desktop life as the application wires it.
class GardenUndoTest : public test::DesktopTest {
protected:
    // PotOperations is made first because GardenUndo takes a reference to it. Both count into the
    // same `indexSaves`, so a test cannot tell which of them asked for a save.
    void SetUp() override {
        DesktopTest::SetUp();
        pots = std::make_unique<PotOperations>(PotOperations::Services{
            .desk = desk,
            .screen = screen,
            .scenes = *scenes,
            .jobs = jobs,
            .stack = stack,
            .clock = clock(),
            .lightInputs = [this] { return SharedLight::Inputs{.screen = screen.size()}; },
            .saveIndex = [this] { ++indexSaves; }});
        undo = std::make_unique<GardenUndo>(GardenUndo::Services{
            .desk = desk,
            .screen = screen,
            .scenes = *scenes,
            .jobs = jobs,
            .work = work,
            .history = historyQueue(),
            .stack = stack,
            .pots = *pots,
            .clock = clock(),
            .saveIndex = [this] { ++indexSaves; },
            .withdrawPieces = [this](const std::vector<int64_t>& ids) { withdrawn = ids; },
            .removePlant =
                [this](const std::shared_ptr<Plant>& plant) {
                    // Removing the plant from the desk as well as noting its id lets the rest of
                    // the undo run against a desk that no longer has it.
                    removed.push_back(plant->id);
                    desk.remove(*plant);
                },
            .deleteFolder = [this](const std::shared_ptr<Plant>& plant) { deleted.push_back(plant->id); },
            .putAside = [this](const std::shared_ptr<Plant>& plant) { asideAgain.push_back(plant->id); }});
    }

    // History jobs still queued must finish before the base class takes the desktop down.
    void TearDown() override {
        historyQueue().drain();
        DesktopTest::TearDown();
    }

    // Reverts `action` and waits for its edit to be installed.
    std::string reverted(const GardenAction& action) {
        // Returns what was logged while the lambda ran. The history queue is drained after
        // settle(), since the work queue's jobs may add to it. The ASSERT leaves only the lambda,
        // so the calling test carries on after a failure.
        return logged([&] {
            undo->undo(action);
            ASSERT_TRUE(settle());
            historyQueue().drain();
        });
    }

    // Replaces the whole list of empty pots; the parameter hides the member of the same name.
    void setPots(std::vector<EmptyPot> pots) { desk.setEmptyPots(std::move(pots)); }
    // Gives null when no pot has the id. Look the pot up again after a revert, since the desk's
    // list may have changed.
    const EmptyPot* pot(int64_t id) const {
        for (const EmptyPot& p : desk.emptyPots()) {
            if (p.id == id) return &p;
        }
        return nullptr;
    }

    // The order matters: `undo` refers to `pots` and `stack`, and `pots` to `stack`, so they are
    // destroyed in the reverse order.
    UndoStack stack;
    std::unique_ptr<PotOperations> pots;
    std::unique_ptr<GardenUndo> undo;
    int indexSaves = 0;
    std::vector<int64_t> withdrawn;
    std::vector<int64_t> removed;
    std::vector<int64_t> deleted;
    std::vector<int64_t> asideAgain;
};

// Plays a cut by hand: a snapshot, a record before and one after, and then a changed model. The
// undo must bring the snapshot back, withdraw the two pieces and delete exactly the records whose
// numbers the writer reported.
TEST_F(GardenUndoTest, ACutComesBackWithoutItsPiecesOrItsRecords) {
    auto plant = addPlant(1);
    GrowthModel& model = plant->growth.model;
    const size_t before = test::historyFiles(dir_ / "p1");
    const GrowthModel::Snapshot snapshot = model.snapshot();
    // Shared between the action and the writer's callback, because a record's number is known only
    // once the history queue has written it.
    auto seqs = std::make_shared<Shared<std::vector<int64_t>>>();
    for (HistoryKind kind : {HistoryKind::beforeCut, HistoryKind::afterCut}) {
        recordHistory(work, plant, kind, std::nullopt,
                      [seqs](const HistoryWriter::Written& written) { seqs->value.push_back(written.seq); });
        // The record passes through the work queue and then the history queue; draining them in
        // that order ensures it is written before the model changes below.
        work.drain();
        historyQueue().drain();
        // The next record differs from the last one, as a cut's "after" does.
        model.cycle += 1;
    }
    historyQueue().drain();
    ASSERT_EQ(seqs->value.size(), 2u);
    ASSERT_EQ(test::historyFiles(dir_ / "p1"), before + 2);
    // A width the snapshot does not hold, so that its disappearance proves the nodes were restored
    // and not just the cycle.
    model.nodes[0].width = 99;

    const std::string log = reverted({GardenAction::Cut{
        .plant = plant->id, .snapshot = snapshot, .pieces = {11, 12}, .start = nullptr, .history = seqs}});
    historyQueue().drain();
    EXPECT_EQ(model.cycle, snapshot.cycle);
    EXPECT_NE(model.nodes[0].width, 99);
    EXPECT_EQ(withdrawn, (std::vector<int64_t>{11, 12}));
    EXPECT_EQ(test::historyFiles(dir_ / "p1"), before) << "the cut's two records are deleted";
    EXPECT_NE(log.find("annulla taglio"), std::string::npos) << log;
}

// A kill may come between any two writes of an undone cut: until the restored model is saved, the
// cut's records stay, so that the snapshot and the history never disagree about the cut.
TEST_F(GardenUndoTest, AnUndoneCutKeepsItsRecordsUntilTheRestoredModelIsSaved) {
    auto plant = addPlant(1);
    GrowthModel& model = plant->growth.model;
    const size_t before = test::historyFiles(dir_ / "p1");
    const GrowthModel::Snapshot snapshot = model.snapshot();
    auto seqs = std::make_shared<Shared<std::vector<int64_t>>>();
    for (HistoryKind kind : {HistoryKind::beforeCut, HistoryKind::afterCut}) {
        recordHistory(work, plant, kind, std::nullopt,
                      [seqs](const HistoryWriter::Written& written) { seqs->value.push_back(written.seq); });
        work.drain();
        historyQueue().drain();
        model.cycle += 1;
    }
    // The cycle on disk after both records, kept to show later that the file has not yet moved
    // back.
    const int64_t cutCycle = HistoryFile::readCurrent(dir_ / "p1").cycle;

    // The work queue, which restores the model, is held while the history queue runs on.
    std::promise<void> release;
    // A shared future can be copied into the job's lambda, which then blocks the work queue until
    // the promise is set.
    std::shared_future<void> released = release.get_future().share();
    work.async([released] { released.wait(); });
    // Called directly and not through reverted(), whose settle() would wait for the work queue
    // that is being held.
    undo->undo({GardenAction::Cut{
        .plant = plant->id, .snapshot = snapshot, .pieces = {}, .start = nullptr, .history = seqs}});
    // Had the undo queued the deletions straight away, this drain would carry them out and the
    // count below would drop.
    historyQueue().drain();
    EXPECT_EQ(test::historyFiles(dir_ / "p1"), before + 2) << "no record goes before the restored model";
    EXPECT_EQ(HistoryFile::readCurrent(dir_ / "p1").cycle, cutCycle);

    release.set_value();
    // With the work queue free, the model is restored first; the drain after it lets the save and
    // the deletions reach the disk.
    ASSERT_TRUE(settle());
    historyQueue().drain();
    EXPECT_EQ(test::historyFiles(dir_ / "p1"), before);
    EXPECT_EQ(HistoryFile::readCurrent(dir_ / "p1").cycle, snapshot.cycle) << "the restored model is saved";
}

// The action stores the distance moved, and undo applies its negative: a move by 30, -4 is
// reverted and logged as -30, 4. Both the model's base and the shown one must return.
TEST_F(GardenUndoTest, AMovedPlantGoesBack) {
    auto plant = addPlant(1);
    const Point base = plant->growth.model.base;
    plant->growth.model.translate({30, -4});
    const std::string log = reverted({GardenAction::Move{.plant = plant->id, .by = {30, -4}}});
    EXPECT_EQ(plant->growth.model.base, base);
    EXPECT_EQ(plant->shown.base, base);
    EXPECT_NE(log.find("pianta spostata di -30, 4"), std::string::npos) << log;
}

TEST_F(GardenUndoTest, AnUnpottedPlantIsPottedAgainAndItsLeftPotGoes) {
    auto plant = addPlant(1);
    GrowthModel& model = plant->growth.model;
    model.care.water = 0.7;
    // Holds the pot's state from before the unpotting, which the undo needs because the model has
    // since let go of its pot.
    auto state = std::make_shared<Shared<std::optional<GrowthModel::PotState>>>();
    state->value = model.potState();
    model.unpot();
    // The model and the plant's info each carry a potless flag. Both are set here, so the test can
    // watch the info change back at once and the model only after the work queue has run.
    PlantInfo info = plant->info();
    info.potless = true;
    plant->setInfo(info);
    setPots({{.id = 5, .base = {500, 100}}});

    // Called without reverted(), since the next check must come before settle().
    undo->undo({GardenAction::Unpot{.plant = plant->id, .state = state, .pot = 5}});
    EXPECT_FALSE(plant->info().potless) << "the card shows the pot before the work queue runs";
    ASSERT_TRUE(settle());
    EXPECT_FALSE(model.potless);
    EXPECT_DOUBLE_EQ(model.care.water, 0.7);
    EXPECT_EQ(pot(5), nullptr);
}

// Pot 5 was never put on the desk. The pot the plant left behind and the plant's own pot state are
// independent, so a missing one must not stop the other from being restored.
TEST_F(GardenUndoTest, UndoingAnUnpotWhoseLeftPotIsGoneStillRestoresThePot) {
    auto plant = addPlant(1);
    auto state = std::make_shared<Shared<std::optional<GrowthModel::PotState>>>();
    state->value = plant->growth.model.potState();
    plant->growth.model.unpot();
    reverted({GardenAction::Unpot{.plant = plant->id, .state = state, .pot = 5}});
    EXPECT_FALSE(plant->growth.model.potless);
}

// The undo has three parts: the plant gets its former kind and capacity, moves back by 40, and the
// empty pot it used returns as pot 9. A kind name that PotKind does not know, such as "anfora",
// becomes "medio".
TEST_F(GardenUndoTest, ARepotGivesBackTheFormerPotThePlaceAndTheUsedPot) {
    const struct {
        const char* name;
        std::string from;
        std::string kind;
    } cases[] = {{"a known kind", "piccolo", "piccolo"}, {"an unknown kind falls back", "anfora", "medio"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plant = addPlant(1);
        GrowthModel& model = plant->growth.model;
        const Point base = model.base;
        auto state = std::make_shared<Shared<std::optional<GrowthModel::PotState>>>();
        state->value = model.potState();
        plant->setPot(*PotKind::find("grande"));
        model.repot(PotKind::find("grande")->capacity);
        model.translate({40, 0});
        const std::string log =
            reverted({GardenAction::Repot{.plant = plant->id,
                                          .state = state,
                                          .from = c.from,
                                          .by = {40, 0},
                                          .pot = PlantIndex::PotEntry{9, "grande", 300, 120}}});
        EXPECT_EQ(plant->pot().id, c.kind);
        EXPECT_EQ(model.base, base);
        // The capacity comes from the saved state and not from the kind, so it must match even in
        // the row where the kind fell back.
        EXPECT_EQ(model.potState().capacity, state->value->capacity);
        ASSERT_NE(pot(9), nullptr);
        EXPECT_EQ(pot(9)->kind.id, "grande");
        EXPECT_NE(log.find("annulla rinvaso"), std::string::npos);
        // Clears the plant and pot 9, so the next row cannot pass on what this one left behind.
        desk.remove(*plant);
        setPots({});
    }
}

TEST_F(GardenUndoTest, PotsComeBackAreTakenAwayAndMoveBack) {
    setPots({{.id = 3, .base = {200, 100}}, {.id = 4, .base = {300, 120}}});
    // Two entries, one for each pot, show that taking pot 3 away drops its entry and spares that
    // of pot 4.
    stack.push({GardenAction::MovePot{.pot = 3, .by = {1, 1}}});
    stack.push({GardenAction::MovePot{.pot = 4, .by = {1, 1}}});

    reverted({GardenAction::PlacePot{.pot = 3}});
    EXPECT_EQ(pot(3), nullptr);
    EXPECT_EQ(stack.size(), 1u) << "the removed pot's own entries go";

    const std::string log = reverted({GardenAction::MovePot{.pot = 4, .by = {20, -10}}});
    // From 300, 120 a move by 20, -10 is taken back: 300 - 20 = 280 and 120 + 10 = 130.
    EXPECT_EQ(pot(4)->base, (Point{280, 130}));
    EXPECT_NE(log.find("vaso vuoto 4 spostato di -20, 10"), std::string::npos) << log;

    reverted({GardenAction::RemovePot{.pot = {.id = 3, .kind = "piccolo", .x = 210, .y = 90}}});
    ASSERT_NE(pot(3), nullptr);
    EXPECT_EQ(pot(3)->kind.id, "piccolo");
    EXPECT_EQ(pot(3)->base, (Point{210, 90}));
    EXPECT_GE(indexSaves, 3);
}

// Restoring clamps the base and then leaves it on whole points: x of 10 becomes 40 and 1430
// becomes 1400, y of 2 becomes 10 and 880 becomes 780, while 500.4, 300.6 rounds to 500, 301. The
// id is kept as it was.
TEST_F(GardenUndoTest, ARestoredPotKeepsItsIdInsideTheScreen) {
    const struct {
        const char* name;
        PlantIndex::PotEntry entry;
        Point base;
        std::string kind;
    } cases[] = {
        {"left of the margin", {.id = 12, .kind = "medio", .x = 10, .y = 300}, {40, 300}, "medio"},
        {"right of the margin", {.id = 13, .kind = "medio", .x = 1430, .y = 300}, {1400, 300}, "medio"},
        {"below the lowest base", {.id = 14, .kind = "medio", .x = 500, .y = 2}, {500, 10}, "medio"},
        {"under the top margin", {.id = 15, .kind = "medio", .x = 500, .y = 880}, {500, 780}, "medio"},
        {"to whole points", {.id = 16, .kind = "medio", .x = 500.4, .y = 300.6}, {500, 301}, "medio"},
        {"an unknown kind", {.id = 17, .kind = "anfora", .x = 500, .y = 300}, {500, 300}, "medio"},
    };
    // Starts the numbering below the ids in the table, so that restoring pots 12 to 17 has to
    // raise it step by step.
    desk.setNumbering(1, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = logged([&] { undo->restorePot(c.entry); });
        ASSERT_NE(pot(c.entry.id), nullptr);
        EXPECT_EQ(pot(c.entry.id)->base, c.base);
        EXPECT_EQ(pot(c.entry.id)->kind.id, c.kind);
        EXPECT_EQ(desk.nextPotID(), c.entry.id + 1) << "the next pot id passes the restored one";
        EXPECT_NE(log.find("vaso vuoto " + std::to_string(c.entry.id) + " ("), std::string::npos) << log;
    }
    // After id 17 the next one is 18; restoring pot 3 must not bring it down, or ids already in
    // use would be given out again.
    undo->restorePot({.id = 3, .kind = "medio", .x = 500, .y = 300});
    EXPECT_EQ(desk.nextPotID(), 18) << "an older id does not lower it";
}

TEST_F(GardenUndoTest, UndoingAPlantingRemovesThePlantAndBringsThePotBack) {
    auto plant = addPlant(1);
    reverted({GardenAction::PlantSprout{.plant = plant->id,
                                        .pot = {.id = 6, .kind = "medio", .x = 200, .y = 100}}});
    EXPECT_EQ(removed, (std::vector<int64_t>{plant->id}));
    EXPECT_EQ(deleted, (std::vector<int64_t>{plant->id}));
    EXPECT_NE(pot(6), nullptr);

    // Empties the desk and the list of removals, so the second revert cannot pass on results of
    // the first. Plant 99 does not exist, so no removal may be recorded.
    setPots({});
    removed.clear();
    reverted({GardenAction::PlantSprout{.plant = 99, .pot = {.id = 6, .kind = "medio", .x = 200, .y = 100}}});
    EXPECT_TRUE(removed.empty());
    EXPECT_NE(pot(6), nullptr) << "the pot comes back although its plant is gone";
}

// The last member, 0, 10, is undone first and then 10, 0, which leaves 290, 110. Either order
// would end there, so the order of the two log lines is what proves it.
TEST_F(GardenUndoTest, AGroupRevertsItsLastMemberFirst) {
    setPots({{.id = 4, .base = {300, 120}}});
    const std::string log =
        reverted({GardenAction::Group{{{GardenAction::MovePot{.pot = 4, .by = {10, 0}}},
                                       {GardenAction::MovePot{.pot = 4, .by = {0, 10}}}}}});
    EXPECT_EQ(pot(4)->base, (Point{290, 110}));
    EXPECT_LT(log.find("spostato di 0, -10"), log.find("spostato di -10, 0")) << log;
}

TEST_F(GardenUndoTest, TakenOutPlantsGoAsideAgainAndMissingOnesAreNoOps) {
    auto plant = addPlant(1);
    reverted({GardenAction::TakeOut{.plant = plant->id}});
    EXPECT_EQ(asideAgain, (std::vector<int64_t>{plant->id}));
    const Point base = plant->growth.model.base;
    // Neither a plant nor a pot has id 42; an entry may outlive its object, and its undo must then
    // leave the remaining plant where it is.
    reverted({GardenAction::Move{.plant = 42, .by = {10, 10}}});
    reverted({GardenAction::MovePot{.pot = 42, .by = {10, 10}}});
    EXPECT_EQ(plant->growth.model.base, base);
}

TEST_F(GardenUndoTest, UndoLastTakesTheTopEntryOnly) {
    setPots({{.id = 4, .base = {300, 120}}});
    stack.push({GardenAction::MovePot{.pot = 4, .by = {10, 0}}});
    stack.push({GardenAction::MovePot{.pot = 4, .by = {0, 10}}});
    undo->undoLast();
    // Only the newer entry, 0, 10, has been taken back: y goes from 120 to 110 and x stays 300.
    EXPECT_EQ(pot(4)->base, (Point{300, 110}));
    EXPECT_EQ(stack.size(), 1u);
    undo->undoLast();
    // The second of these calls finds the stack empty and must change nothing, so the pot stays at
    // 290, 110.
    undo->undoLast();
    EXPECT_EQ(pot(4)->base, (Point{290, 110}));
    EXPECT_TRUE(stack.empty());
}

}  // namespace
}  // namespace verdany
