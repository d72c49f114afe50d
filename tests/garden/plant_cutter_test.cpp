/*
 * Runs cuts through the job and history queues and checks the model, the records on disk, the undo
 * stack and the fallen pieces they leave. A cut is chosen as a target on a model, handed to the
 * cutter and finished by waiting for the queues; after that the stack holds an entry that the undo
 * can take back. Cutter and undo share one stack and one set of scenes, so what one records is
 * exactly what the other reverts. The tests must wait after each edit before they read the model,
 * the stack or the files.
 */
#include <gtest/gtest.h>

#include <set>

#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "desktop/plant_history.h"
#include "garden/cut_search.h"
#include "garden/garden_undo.h"
#include "garden/plant_cutter.h"
#include "garden/pot_operations.h"
#include "garden/undo_stack.h"
#include "render/draw_state.h"
#include "store/history_file.h"

namespace verdany {
namespace {

// Cutting on desktop life as the application wires it, with the undo that takes a cut back.
class PlantCutterTest : public test::DesktopTest {
protected:
    void SetUp() override {
        // The base fixture comes first, since the services below dereference its scenes and take
        // its desk, jobs and queues.
        DesktopTest::SetUp();
        // Pieces are collected in a list instead of falling, so a test can compare them with the
        // target they came from.
        cutter = std::make_unique<PlantCutter>(PlantCutter::Services{
            .scenes = *scenes,
            .jobs = jobs,
            .work = work,
            .stack = stack,
            .clock = clock(),
            .pieceScale = [] { return 1.0; },
            .drop = [this](const FallingPieceData& piece) { dropped.push_back(piece); }});
        // The cuts do not use the pot operations themselves. They are here because the undo needs
        // them as one of its services.
        pots = std::make_unique<PotOperations>(PotOperations::Services{
            .desk = desk,
            .screen = screen,
            .scenes = *scenes,
            .jobs = jobs,
            .stack = stack,
            .clock = clock(),
            .lightInputs = [this] { return SharedLight::Inputs{.screen = screen.size()}; },
            .saveIndex = [] {}});
        // The ids of withdrawn pieces are kept for comparison. The last three callbacks stay null,
        // since the tests here undo cuts alone; a test that undoes the planting of a sprout has to
        // supply removePlant.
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
            .saveIndex = [] {},
            .withdrawPieces = [this](const std::vector<int64_t>& ids) { withdrawn = ids; },
            .removePlant = nullptr,
            .deleteFolder = nullptr,
            .putAside = nullptr});
    }

    void TearDown() override {
        // Writes still queued have to finish while the base fixture is up.
        historyQueue().drain();
        DesktopTest::TearDown();
    }

    // A plant grown some cycles, with its first record written.
    std::shared_ptr<Plant> grownPlant() {
        auto plant = addPlant(1);
        // The plant must be old enough to carry a branch, or branchOf fails the test.
        for (int i = 0; i < 24; ++i) plant->growth.model.step(plant->growth.light);
        // The view gets a copy of the model, because the model itself goes one step further below.
        test::shownOf(*plant).view = ShownModel::asDrawn(GrowthModel::copying(plant->growth.model));
        recordHistory(work, plant, HistoryKind::cycle);
        // The work queue is drained before the history queue, so that a record handed from one to
        // the other is on disk when a test lists the files.
        work.drain();
        historyQueue().drain();
        // One cycle on from the last record, so that the cut's "prima" does not repeat it.
        plant->growth.model.step(plant->growth.light);
        return plant;
    }

    // A branch that may be cut, at its middle: the first node off the trunk with a subtree of its own.
    static CutTarget branchOf(const GrowthModel& model) {
        // The loop runs over indices because a target names its node by position in the list.
        for (int64_t i = 0; i < std::ssize(model.nodes); ++i) {
            const Node& n = model.nodes[static_cast<size_t>(i)];
            if (!n.removed && n.order == 1 && model.subtree(i).size() >= 2) return cutTargetAt(model, i, 0.5);
        }
        // ADD_FAILURE does not leave the function, so an empty target is returned and the test
        // goes on as failed.
        ADD_FAILURE() << "the plant has no branch";
        return {};
    }

    // Reads the sequence numbers from the files in the plant's folder, not from memory, so the
    // history queue has to be drained first.
    std::set<int64_t> seqs(const Plant& plant) const {
        std::set<int64_t> out;
        for (const HistoryFile& f : HistoryFile::all(dir_ / plant.uid)) out.insert(f.seq);
        return out;
    }

    // Waits for the edit, then for the work and the records it queued, then once more for what
    // these hand back. A failed ASSERT_TRUE leaves this helper but not the test that called it.
    void done() {
        ASSERT_TRUE(settle());
        work.drain();
        historyQueue().drain();
        ASSERT_TRUE(settle());
    }

    // Members are destroyed in reverse order, so the undo goes before the pot operations and the
    // cutter, and the stack they were given goes last of these.
    UndoStack stack;
    std::unique_ptr<PlantCutter> cutter;
    std::unique_ptr<PotOperations> pots;
    std::unique_ptr<GardenUndo> undo;
    std::vector<FallingPieceData> dropped;
    std::vector<int64_t> withdrawn;
};

TEST_F(PlantCutterTest, ACutWritesItsRecordsAndItsUndoRestoresTheModelByteForByte) {
    auto plant = grownPlant();
    // The encoded text stands for the whole model, so one comparison after the undo covers every
    // encoded value.
    const std::string before = plant->growth.model.encodedText();
    const std::set<int64_t> recordsBefore = seqs(*plant);
    const CutTarget target = branchOf(plant->growth.model);
    const std::string log = logged([&] {
        cutter->cut(plant, {target}, "taglio", CutTool::shears);
        done();
    });
    EXPECT_NE(plant->growth.model.encodedText(), before);
    // The cut node keeps its index in the list and is marked as a stub, which is why the target's
    // index can still be used here.
    EXPECT_TRUE(plant->growth.model.nodes[static_cast<size_t>(target.node)].stub);
    ASSERT_EQ(stack.size(), 1u);
    const auto* cut = std::get_if<GardenAction::Cut>(&stack.entries().front().value);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->plant, plant->id);
    EXPECT_EQ(cut->pieces, (std::vector<int64_t>{1}));
    ASSERT_TRUE(cut->history);
    ASSERT_EQ(cut->history->value.size(), 2u) << "a \"prima\" and a \"dopo\" record";
    const std::set<int64_t> recordsAfter = seqs(*plant);
    for (int64_t seq : cut->history->value) EXPECT_TRUE(recordsAfter.contains(seq)) << seq;
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped.front().id, 1);
    EXPECT_EQ(dropped.front().point, target.point);
    EXPECT_EQ(dropped.front().points.back(), (Point{0, 0}));
    EXPECT_NE(log.find(": taglio ("), std::string::npos) << log;
    EXPECT_NE(log.find("1 tagli, tagliati"), std::string::npos) << log;
    EXPECT_EQ(cutter->nextPieceID(), 2);

    // Copied because the undo takes the entry off the stack, and the pointer into it must not be
    // used after that.
    const std::vector<int64_t> written = cut->history->value;
    undo->undoLast();
    done();
    EXPECT_EQ(plant->growth.model.encodedText(), before) << "the model comes back byte for byte";
    EXPECT_EQ(withdrawn, (std::vector<int64_t>{1}));
    // The undo deletes the records the cut wrote and leaves the older ones.
    const std::set<int64_t> recordsUndone = seqs(*plant);
    for (int64_t seq : written) EXPECT_FALSE(recordsUndone.contains(seq)) << "record " << seq << " stays";
    for (int64_t seq : recordsBefore) EXPECT_TRUE(recordsUndone.contains(seq)) << seq;
}

// A cut during a passage animates from the passage's start and keeps it for its undo, which animates
// from it again; once the passage has ended and given its start up, a cut starts from the end.
TEST_F(PlantCutterTest, ACutDuringAPassageKeepsItsStartAndOneAfterItsEndTheEnd) {
    auto plant = grownPlant();
    // The first passage gives the plant a drawn state. The step and the morph after it make a
    // second one, so that start and end are two different objects to tell apart.
    scenes->modify(plant, {.passage = Passage::reset()}, nullptr);
    done();
    plant->growth.model.step(plant->growth.light);
    scenes->modify(plant, {.passage = Passage::morph(10)}, nullptr);
    done();
    const std::shared_ptr<const DrawState> start = plant->growth.prevDrawn;
    ASSERT_TRUE(start);
    ASSERT_NE(start, plant->growth.drawn);

    // Five into a passage of 10 the start is still in use, so giving up settled starts must leave
    // it alone.
    t += 5;
    time->giveUpSettledStarts();
    cutter->cut(plant, {branchOf(plant->growth.model)}, "taglio", CutTool::shears);
    logged([&] { done(); });
    ASSERT_EQ(stack.size(), 1u);
    const auto* cut = std::get_if<GardenAction::Cut>(&stack.entries().front().value);
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->start);
    EXPECT_EQ(cut->start->value, start) << "the cut keeps the running passage's start";
    undo->undoLast();
    logged([&] { done(); });
    // Pointers are compared here: it is the same state object again, not an equal one.
    EXPECT_EQ(plant->growth.prevDrawn, start) << "the undo animates from the start again";

    // By now the undo's own passage is over. Giving up its start makes the previous state the
    // drawn one, and the next cut then records that state as its start.
    t += 5;
    time->giveUpSettledStarts();
    work.drain();
    const std::shared_ptr<const DrawState> end = plant->growth.drawn;
    ASSERT_EQ(plant->growth.prevDrawn, end);
    cutter->cut(plant, {branchOf(plant->growth.model)}, "taglio", CutTool::shears);
    logged([&] { done(); });
    ASSERT_EQ(stack.size(), 1u);
    // The entry this pointer referred to has left the stack, so it is fetched again.
    cut = std::get_if<GardenAction::Cut>(&stack.entries().front().value);
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->start);
    EXPECT_EQ(cut->start->value, end);
}

TEST_F(PlantCutterTest, ATargetThatNoLongerMatchesItsNodeCutsNothing) {
    auto plant = grownPlant();
    const std::string before = plant->growth.model.encodedText();
    const std::set<int64_t> recordsBefore = seqs(*plant);
    // Three ways to be refused: an existing index whose id differs, an index 5 past the end of the
    // list, and the protected trunk. The second needs a bounds check before the node is read.
    CutTarget moved = branchOf(plant->growth.model);
    moved.id += 100000;
    CutTarget outside = moved;
    outside.node = std::ssize(plant->growth.model.nodes) + 5;
    CutTarget trunk = cutTargetAt(plant->growth.model, 0, 0.5);
    ASSERT_TRUE(trunk.isProtected);
    const std::string log = logged([&] {
        cutter->cut(plant, {moved, outside, trunk}, "taglio", CutTool::shears);
        done();
    });
    EXPECT_EQ(plant->growth.model.encodedText(), before);
    EXPECT_TRUE(stack.empty()) << "no undo without a cut";
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(seqs(*plant), recordsBefore) << "no history without a cut";
    EXPECT_NE(log.find(": taglio ("), std::string::npos) << "the edit still logs its event: " << log;
    // Ids start at 1 and three targets reserve 1, 2 and 3, so the next is 4. A refused target
    // leaves a gap in the numbering.
    EXPECT_EQ(cutter->nextPieceID(), 4) << "one id reserved per target, cut or not";
}

TEST_F(PlantCutterTest, ASawAcrossTwoPlantsIsOneUndoStepAcrossOneItIsNotGrouped) {
    auto a = grownPlant();
    auto b = grownPlant();
    const std::string beforeA = a->growth.model.encodedText();
    const std::string beforeB = b->growth.model.encodedText();
    // The third entry has no targets and must add no action, so the group holds two cuts and not
    // three.
    cutter->saw({{a, {branchOf(a->growth.model)}}, {b, {branchOf(b->growth.model)}}, {b, {}}});
    done();
    ASSERT_EQ(stack.size(), 1u);
    const auto* group = std::get_if<GardenAction::Group>(&stack.entries().front().value);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->actions.size(), 2u);
    undo->undoLast();
    done();
    EXPECT_EQ(a->growth.model.encodedText(), beforeA);
    EXPECT_EQ(b->growth.model.encodedText(), beforeB);

    // The undo has emptied the stack and restored the branch, so the same plant can be sawn again.
    // With one plant the cut is the entry itself, without a group around it.
    cutter->saw({{a, {branchOf(a->growth.model)}}});
    done();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_NE(std::get_if<GardenAction::Cut>(&stack.entries().front().value), nullptr);
}

}  // namespace
}  // namespace verdany
