// The garden's pot and move operations, each checked with the undo that reverts it, on desktop life as
// the application wires it.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "garden/garden_undo.h"
#include "garden/pot_operations.h"
#include "garden/undo_stack.h"

namespace verdany {
namespace {

// Gives pot operations and undo the same desk, stack and jobs. Tests run an operation inside
// done(), check the result, then call undone() and check that the earlier state is back.
class PotOperationsTest : public test::DesktopTest {
protected:
    void SetUp() override {
        // The base fixture comes first, because the services below take its desk and dereference
        // its scenes.
        DesktopTest::SetUp();
        pots = std::make_unique<PotOperations>(PotOperations::Services{
            .desk = desk,
            .screen = screen,
            .scenes = *scenes,
            .jobs = jobs,
            .stack = stack,
            .clock = clock(),
            .lightInputs = [this] { return SharedLight::Inputs{.screen = screen.size()}; },
            .saveIndex = [this] { ++indexSaves; },
            .addPlant = [this](const Species&, Point base, const PotKind& kind) -> std::shared_ptr<Plant> {
                // Stands for a plant that cannot be made, so a test can follow the path where
                // planting fails.
                if (!plantsCanBeMade) return nullptr;
                // The new plant starts at the fixture's own place and is shifted by the difference
                // to the wanted base, so its model ends exactly on the pot.
                auto plant = addPlant(1);
                plant->setPot(kind);
                plant->growth.model.translate(
                    {base.x - plant->growth.model.base.x, base.y - plant->growth.model.base.y});
                return plant;
            }});
        // The undo shares the stack and the counter of index saves with the operations.
        // removePlant is needed for taking back a sprout; the callback for pieces stays null, as
        // nothing is cut here.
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
            .withdrawPieces = nullptr,
            .removePlant = [this](const std::shared_ptr<Plant>& plant) { desk.remove(*plant); },
            .deleteFolder = nullptr,
            .putAside = nullptr});
    }

    void TearDown() override {
        // Queued records are written while the base fixture is still up.
        historyQueue().drain();
        DesktopTest::TearDown();
    }

    // A plant shown with its first scene, at rest.
    std::shared_ptr<Plant> shownPlant() {
        // The first scene has to be installed before a test begins, or the settling of the tested
        // edit would include it. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        auto plant = addPlant(1);
        scenes->modify(plant, {.passage = Passage::keep()}, nullptr);
        EXPECT_TRUE(settle());
        return plant;
    }

    // Runs `body`, waits for its edits, and gives what was logged meanwhile.
    template <class Body>
    std::string done(Body body) {
        // Expectations inside the body run before the edit has settled. That is where the tests
        // check what must change at once, while those after done() see the finished scene.
        return logged([&] {
            body();
            EXPECT_TRUE(settle());
            // A quiet edit hands its card and its line back without a pending job.
            QCoreApplication::processEvents();
        });
    }

    // Reverts the top of the stack and waits for its edit.
    std::string undone() {
        return done([&] { undo->undoLast(); });
    }

    // Null means that no empty pot with this id is on the desk. The pointer goes into the desk's
    // list, so the tests look the pot up again after each change.
    const EmptyPot* pot(int64_t id) const {
        for (const EmptyPot& p : desk.emptyPots()) {
            if (p.id == id) return &p;
        }
        return nullptr;
    }

    bool has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

    UndoStack stack;
    std::unique_ptr<PotOperations> pots;
    std::unique_ptr<GardenUndo> undo;
    int indexSaves = 0;
    bool plantsCanBeMade = true;
};

TEST_F(PotOperationsTest, AMoveIsLoggedRecordedAndUndone) {
    auto plant = shownPlant();
    // A copy, since the model's own base moves with the plant.
    const Point base = plant->growth.model.base;
    // The offset is what the hand leaves behind at the end of a drag. It must last until the new
    // scene is in, and then be cleared, or the plant would show the distance twice.
    plant->dragOffset = {12, -3};
    const std::string log = done([&] {
        pots->move(plant, {12, -3}, {.undoable = true, .event = "pianta spostata di 12, -3"});
        EXPECT_TRUE(plant->shown.viewRect.isNull()) << "the garden keeps the layers until the scene comes";
    });
    EXPECT_EQ(plant->growth.model.base, (Point{base.x + 12, base.y - 3}));
    EXPECT_EQ(plant->shown.base, plant->growth.model.base);
    EXPECT_EQ(plant->dragOffset, (Point{0, 0})) << "the installed scene shows the plant where it went";
    EXPECT_TRUE(has(log, "pianta spostata di 12, -3")) << log;
    ASSERT_EQ(stack.size(), 1u);
    const auto* move = std::get_if<GardenAction::Move>(&stack.entries()[0].value);
    ASSERT_NE(move, nullptr);
    // The entry stores the distance and not the old place, so the undo moves by (-12, 3).
    EXPECT_EQ(move->by, (Point{12, -3}));

    undone();
    EXPECT_EQ(plant->growth.model.base, base);
    EXPECT_TRUE(stack.empty());
}

TEST_F(PotOperationsTest, AMoveRunsItsExtraChangeFirstAndOnlyAnUndoableOneIsRecorded) {
    auto plant = shownPlant();
    const Point base = plant->growth.model.base;
    std::optional<Point> seen;
    done([&] {
        // The extra change reads the base from the live model, which shows whether it runs before
        // or after the translation.
        pots->move(plant, {5, 0}, {.undoable = false, .also = [&] { seen = plant->growth.model.base; }});
    });
    EXPECT_EQ(seen, base) << "the extra change sees the model before it moves";
    EXPECT_TRUE(stack.empty());
}

// A pot can stay on the desk, go back to the shelf or be thrown away as shards. The line break at
// the end of the first text makes sure that no remark in brackets follows it.
TEST_F(PotOperationsTest, UnpottingSaysWhereThePotWent) {
    const struct {
        const char* name;
        std::optional<Point> leave;
        bool broken;
        const char* ending;
    } cases[] = {
        {"left standing", Point{500, 120}, false, "tolta dal vaso Terracotta medio\n"},
        {"back among the pots", std::nullopt, false, "tolta dal vaso Terracotta medio (tornato fra i vasi)"},
        {"broken", std::nullopt, true, "tolta dal vaso Terracotta medio rotto (cocci buttati)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plant = shownPlant();
        PlantInfo info = plant->info();
        // The info is read, changed and set back as a whole, so the plant's other values stay as
        // they were.
        info.potBroken = c.broken;
        plant->setInfo(info);
        // Read before the operation, because this is the number the pot left standing will take.
        const int64_t id = desk.nextPotID();
        const std::string log = done([&] {
            pots->unpot(plant, c.leave);
            EXPECT_TRUE(plant->info().potless) << "the card shows the plant potless at once";
        });
        EXPECT_TRUE(plant->growth.model.potless);
        EXPECT_TRUE(has(log, c.ending)) << log;
        if (c.leave) {
            ASSERT_NE(pot(id), nullptr);
            EXPECT_EQ(pot(id)->base, *c.leave);
            EXPECT_EQ(pot(id)->kind.id, "medio");
            EXPECT_EQ(desk.nextPotID(), id + 1);
            EXPECT_TRUE(has(log, "vaso vuoto " + std::to_string(id) + " (Terracotta medio) a 500, 120"))
                << log;
        } else {
            EXPECT_TRUE(desk.emptyPots().empty());
        }
        ASSERT_EQ(stack.size(), 1u);
        const auto* unpot = std::get_if<GardenAction::Unpot>(&stack.entries()[0].value);
        ASSERT_NE(unpot, nullptr);
        // An entry without a pot id tells the undo that there is no empty pot to take off the
        // desk.
        EXPECT_EQ(unpot->pot, c.leave ? std::optional<int64_t>(id) : std::nullopt);

        undone();
        EXPECT_FALSE(plant->growth.model.potless);
        EXPECT_FALSE(plant->info().potless);
        EXPECT_TRUE(desk.emptyPots().empty()) << "the pot left standing goes back onto the plant";
        // The desk must be free of the plant again, and the undo has emptied the stack, so the
        // next case can expect exactly one entry.
        desk.remove(*plant);
    }
}

TEST_F(PotOperationsTest, ARepotMovesThePlantIntoTheEmptyPotAndOneUndoPutsAllBack) {
    auto plant = shownPlant();
    // A reference to the live model: what is read through it after the repot is the new state. The
    // base and the capacity are copied because the undo has to match the old ones.
    GrowthModel& model = plant->growth.model;
    const Point base = model.base;
    const std::optional<double> capacity = model.potState().capacity;
    PlantInfo info = plant->info();
    // The old pot is damaged so that the test can tell whether the damage stays with it or wrongly
    // passes to the new one.
    info.potBroken = true;
    info.potCracked = true;
    info.potCrack = 0.8;
    plant->setInfo(info);
    // The empty pot stands 100 to the right, so the repot also has to move the plant there.
    desk.setEmptyPots({{.id = 7, .kind = *PotKind::find("grande"), .base = {base.x + 100, base.y}}});

    const std::string log = done([&] {
        pots->repot(plant, 7);
        EXPECT_FALSE(plant->info().potBroken) << "a whole new pot shows at once";
        EXPECT_FALSE(plant->info().potCracked);
        EXPECT_EQ(plant->info().potCrack, 0);
    });
    EXPECT_EQ(model.base, (Point{base.x + 100, base.y}));
    EXPECT_EQ(plant->pot().id, "grande");
    // The capacity belongs to the pot's kind, so it must change in the model together with the
    // pot.
    EXPECT_EQ(model.potState().capacity, PotKind::find("grande")->capacity);
    EXPECT_FALSE(model.potState().broken);
    EXPECT_EQ(pot(7), nullptr);
    EXPECT_TRUE(has(log, "rinvasata nel vaso Terracotta grande")) << log;
    EXPECT_TRUE(has(log, "vaso vuoto 7 tolto dalla Scrivania")) << log;
    // The repot entry covers the new pot, the move and the removal of pot 7. Separate entries
    // would need several undos and could leave a plant in a pot that also stands empty.
    ASSERT_EQ(stack.size(), 1u) << "the used pot's removal is no entry of its own";

    undone();
    EXPECT_EQ(plant->pot().id, "medio");
    EXPECT_EQ(model.base, base);
    EXPECT_EQ(model.potState().capacity, capacity);
    // The pot comes back under its own number, so older entries on a stack that name it would
    // still find it.
    ASSERT_NE(pot(7), nullptr);
    EXPECT_EQ(pot(7)->kind.id, "grande");
    EXPECT_EQ(pot(7)->base, (Point{base.x + 100, base.y}));
}

// Unlike a repot, a swap leaves the plant where it stands. The id tells which empty pot is used
// up, and without an id the pot is taken from the shelf.
TEST_F(PotOperationsTest, ASwappedPotRemembersTheEmptyPotItCameFrom) {
    const struct {
        const char* name;
        bool fromDesktop;
    } cases[] = {{"from the shelf", false}, {"from an empty pot", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plant = shownPlant();
        const Point base = plant->growth.model.base;
        // The empty pot is a piccolo although the plant gets a grande: the kind comes from the
        // argument, and the id decides only about the removal.
        desk.setEmptyPots({{.id = 3, .kind = *PotKind::find("piccolo"), .base = {600, 100}}});
        const std::string log = done([&] {
            pots->swapPot(plant, *PotKind::find("grande"),
                          c.fromDesktop ? std::optional<int64_t>(3) : std::nullopt);
        });
        EXPECT_EQ(plant->pot().id, "grande");
        EXPECT_EQ(plant->growth.model.base, base) << "a swap does not move the plant";
        EXPECT_TRUE(has(log, "rinvasata: vaso Terracotta medio \u2192 Terracotta grande")) << log;
        // The pot is gone exactly when its id was given.
        EXPECT_EQ(pot(3) == nullptr, c.fromDesktop);
        ASSERT_EQ(stack.size(), 1u);
        const auto* repot = std::get_if<GardenAction::Repot>(&stack.entries()[0].value);
        ASSERT_NE(repot, nullptr);
        // The entry keeps an id only for a pot that stood on the desk, so undoing a swap from the
        // shelf puts no extra pot there.
        EXPECT_EQ(repot->pot.has_value(), c.fromDesktop);
        EXPECT_EQ(repot->by, (Point{0, 0}));

        undone();
        EXPECT_EQ(plant->pot().id, "medio");
        ASSERT_NE(pot(3), nullptr) << "the empty pot is back, or never left";
        EXPECT_EQ(pot(3)->base, (Point{600, 100}));
        // Both the plant and the restored pot have to go, or the next case would start with them.
        desk.remove(*plant);
        desk.setEmptyPots({});
    }
}

TEST_F(PotOperationsTest, EmptyPotsMoveAndLeaveAndComeBack) {
    // The second pot is there to show that the operations on pot 4 leave its neighbour alone.
    desk.setEmptyPots({{.id = 4, .base = {300, 120}}, {.id = 5, .base = {500, 120}}});
    std::string log = done([&] { pots->movePot(4, {20, -10}, true); });
    EXPECT_EQ(pot(4)->base, (Point{320, 110}));
    EXPECT_TRUE(has(log, "vaso vuoto 4 spostato di 20, -10")) << log;
    ASSERT_EQ(stack.size(), 1u);

    // The last argument asks for an undo entry, as in the move above.
    log = done([&] { pots->removePot(4, true); });
    EXPECT_EQ(pot(4), nullptr);
    EXPECT_TRUE(has(log, "vaso vuoto 4 tolto dalla Scrivania")) << log;
    // A move of a pot that has gone could not be undone, so it leaves the stack and only the
    // removal counts.
    ASSERT_EQ(stack.size(), 1u) << "the removed pot's move is dropped, its removal recorded";
    ASSERT_NE(std::get_if<GardenAction::RemovePot>(&stack.entries()[0].value), nullptr);

    undone();
    ASSERT_NE(pot(4), nullptr);
    // The pot returns to (320, 110), where the move had taken it, and not to its first place at
    // (300, 120).
    EXPECT_EQ(pot(4)->base, (Point{320, 110})) << "back where it was removed, with its own id";
    EXPECT_EQ(pots->emptyPot(5)->id, 5);
    // An unknown number gives an empty result instead of a failure.
    EXPECT_FALSE(pots->emptyPot(6));
    // The move, the removal and the undo each change the list of pots, so the index is saved at
    // least once for each.
    EXPECT_GE(indexSaves, 3);
}

TEST_F(PotOperationsTest, ASproutTakesThePotAndUndoGivesItBack) {
    desk.setEmptyPots({{.id = 2, .kind = *PotKind::find("piccolo"), .base = {400, 150}}});
    // No waiting is needed: the plant is returned, the pot gone and the entry recorded as soon as
    // the call ends.
    std::shared_ptr<Plant> sprout = pots->plantSprout(Species::latifoglia(), 2);
    ASSERT_NE(sprout, nullptr);
    EXPECT_EQ(sprout->pot().id, "piccolo");
    EXPECT_EQ(pot(2), nullptr);
    ASSERT_EQ(stack.size(), 1u);
    done([&] { undo->undoLast(); });
    // The test still holds the plant through its shared pointer, so the desk is asked whether it
    // is gone.
    EXPECT_EQ(desk.plant(sprout->id), nullptr);
    ASSERT_NE(pot(2), nullptr);
    EXPECT_EQ(pot(2)->base, (Point{400, 150}));

    plantsCanBeMade = false;
    // When no plant comes back, the pot must stay and nothing may be recorded. An entry without a
    // plant would give the undo nothing to remove.
    EXPECT_EQ(pots->plantSprout(Species::latifoglia(), 2), nullptr);
    EXPECT_NE(pot(2), nullptr) << "a pot nothing could be planted in stays";
    EXPECT_TRUE(stack.empty());
}

}  // namespace
}  // namespace verdany
