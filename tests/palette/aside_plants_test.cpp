/*
 * Checks how plants are set aside, listed, deleted and brought back. Listing and naming are tested
 * on plain states, deletion against writes still waiting in queues, and the moves on a desk with a
 * store, pot operations and an undo stack. A plant put aside leaves the desk at once, while its
 * state and thumbnail follow through the queues; taking it out loads a plant from the state and
 * may repot it. Results come back on the main thread, so tests must pump events or drain queues
 * before they look.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>

#include <QCoreApplication>
#include <QImage>

#include "desktop/desk.h"
#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "desktop/plant.h"
#include "garden/garden_undo.h"
#include "garden/pot_operations.h"
#include "garden/undo_stack.h"
#include "palette/aside_plants.h"
#include "platform/serial_queue.h"
#include "render/tree_renderer.h"
#include "store/history_file.h"
#include "store/plant_store.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

// Fills the fields that the listing goes by and leaves the others at their defaults. An empty
// `since` makes an undated plant.
PlantState state(const std::string& id, bool onDesktop, std::optional<double> since) {
    PlantState s;
    s.id = id;
    s.onDesktop = onDesktop;
    s.asideSince = since;
    return s;
}

std::vector<std::string> ids(const std::vector<PlantState>& states) {
    std::vector<std::string> out;
    for (const PlantState& s : states) out.push_back(s.id);
    return out;
}

TEST(AsidePlants, ListsTheNewestFirstAndTheUndatedLast) {
    const std::vector<PlantState> stored{
        state("undated1", false, std::nullopt),
        state("old", false, 100),
        state("ondesk", true, 900),
        state("new", false, 500),
        state("undated2", false, std::nullopt),
        state("same", false, 100),
        state("live", false, 800),
    };
    // "live" says it is set aside, but a desktop plant has its id: it is on the desktop.
    const std::vector<std::string> desktop{"live"};
    // "ondesk" drops out by its flag although 900 is the newest date. Of the rest, 500 comes
    // before the two at 100, and the undated pair closes the list.
    EXPECT_EQ(ids(AsidePlants::setAside(stored, desktop)),
              (std::vector<std::string>{"new", "old", "same", "undated1", "undated2"}))
        << "ties keep the store's order";
}

TEST(AsidePlants, ShownNameFallsBackToSpeciesAndNumber) {
    PlantState s = state("a", false, 1);
    s.species = "specie-sconosciuta";
    s.number = 4;
    EXPECT_EQ(AsidePlants::shownName(s), "specie-sconosciuta 4") << "an unknown species shows its id";
    // A name of its own replaces the whole text, number included.
    s.name = "Gigi";
    EXPECT_EQ(AsidePlants::shownName(s), "Gigi");
}

// Deleting a plant set aside: the folder goes after every write queued before, and the main thread never
// waits for the queues.
class AsideDeleteTest : public ::testing::Test {
protected:
    // The Qt application has to exist before a test pumps events, which is how `done` gets called.
    void SetUp() override { test::qtApp(); }

    // Declared first and so destroyed last: the folder outlives the store and the queues that
    // write into it. `aside` is declared after everything it is given.
    test::TempDir dir;
    PlantStore store{dir.path()};
    Desk desk;
    SerialQueue work{"prova.modello"};
    SerialQueue history{"prova.storia"};
    AsidePlants aside{{.desk = desk, .store = store, .work = work, .history = history}};
};

TEST_F(AsideDeleteTest, WaitsForQueuedWritesWithoutBlockingTheMainThread) {
    const std::string id = "abcdefghjk";
    store.createFolder(id);
    PlantState s = state(id, false, 10);
    s.name = "Gigi";
    store.writeState(s);
    // A write still waiting on the history queue, which the work queue hands over: deleting first would
    // let it bring the folder back.
    std::promise<void> release;
    // A shared future can be copied along with the lambda, whereas a plain one would make the
    // lambda movable only.
    std::shared_future<void> go = release.get_future().share();
    // Holds the work queue until the release, then adds a write to the history queue. A deletion
    // queued straight on the history queue would overtake that write, so it has to pass through
    // the work queue first.
    work.async([this, go, id] {
        go.wait();
        history.async([this, id] { std::ofstream(*store.folder(id) / "storia.tmp") << "late"; });
    });
    bool done = false;
    ::testing::internal::CaptureStdout();
    // The release comes later on this same thread. If the call waited for the work queue, the test
    // would hang here, so its return shows that the main thread is not blocked.
    aside.deleteAside(s, [&] { done = true; });
    EXPECT_TRUE(std::filesystem::exists(*store.folder(id))) << "the call returns before anything is deleted";
    release.set_value();
    EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::filesystem::exists(*store.folder(id))) << "the late write ran before the deletion";
    EXPECT_NE(logged.find("Gigi eliminata (era messa da parte), cartella abcdefghjk cancellata"),
              std::string::npos)
        << logged;
}

TEST_F(AsideDeleteTest, AFolderAlreadyGoneStillLogs) {
    bool done = false;
    ::testing::internal::CaptureStdout();
    // No folder was created for this id, and `done` must still be called. The text searched for
    // below starts after the name, because this state has neither name nor species.
    aside.deleteAside(state("mnpqrstuvw", false, 1), [&] { done = true; });
    EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("eliminata (era messa da parte), cartella mnpqrstuvw cancellata"),
              std::string::npos)
        << logged;
}

// Putting desktop plants aside and taking them out again, over desktop life, with the undo stack and the
// pot operations of the garden.
class AsideMovesTest : public test::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The pot operations come first because the undo is given a reference to them. The undo
        // and the plants set aside need each other, and this is solved by a lambda that looks up
        // `aside` when it is called, so `aside` may be made last. An undo must not run before
        // SetUp is over.
        pots = std::make_unique<PotOperations>(PotOperations::Services{
            .desk = desk,
            .screen = screen,
            .scenes = *scenes,
            .jobs = jobs,
            .stack = stack,
            .clock = clock(),
            .lightInputs = [this] { return SharedLight::Inputs{.screen = screen.size()}; },
            .saveIndex = [] {}});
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
            .putAside = [this](const std::shared_ptr<Plant>& plant) { aside->putAside(plant); }});
        aside = std::make_unique<AsidePlants>(AsidePlants::Services{
            .desk = desk,
            .store = store,
            .work = work,
            .history = historyQueue(),
            .saveIndex = [] {},
            .clock = clock(),
            .stateNow = [](const Plant& plant) { return stateOf(plant); },
            .removePlant = [this](Plant& plant) { desk.remove(plant); },
            .reloadShelf = [this] { ++shelfReloads; },
            .loadPlant = [this](const PlantState& state, Point at) { return loaded(state, at); },
            .showPlant =
                [this](const std::shared_ptr<Plant>& plant, const std::string& text) {
                    scenes->modify(plant, {.message = text, .passage = Passage::reset()}, nullptr);
                },
            .pushUndo = [this](GardenAction action) { stack.push(std::move(action)); },
            .groupUndo = [this](size_t last) { stack.group(last); },
            .repot = [this](const std::shared_ptr<Plant>& plant, int64_t pot) { pots->repot(plant, pot); }});
    }

    void TearDown() override {
        // Writes still queued are finished before the base fixture takes its parts down.
        historyQueue().drain();
        DesktopTest::TearDown();
    }

    // The state a desktop plant would save now.
    static PlantState stateOf(const Plant& plant) {
        // Leaves out `onDesktop` and `asideSince`: putAside has to fill these in, which the first
        // test below checks in the stored state.
        PlantState state;
        state.id = plant.uid;
        state.number = plant.id;
        state.name = plant.customName;
        state.species = plant.shown.view.made().species.id;
        state.pot = plant.pot().id;
        state.potless = plant.info().potless;
        return state;
    }

    // The plant of a stored state, its first internode `trunk` points wide, standing at `at`.
    std::shared_ptr<Plant> loaded(const PlantState& state, Point at) {
        // Takes the id, number, name and potless flag from the state. The species is not applied,
        // so the plant has the one plantIn gives it.
        auto plant = test::plantIn(dir_ / state.id, state.number);
        GrowthModel& model = plant->growth.model;
        model.translate({at.x - model.base.x, at.y - model.base.y});
        // The flag is optional, and comparing with true treats an unset one as a plant in a pot.
        if (state.potless == true) model.unpot();
        // This width is what a pot's `maxTrunk` is compared with. The state does not hold it, so
        // it is known once the plant is loaded.
        if (!model.nodes.empty()) model.nodes[0].width = trunk;
        test::shownOf(*plant).base = model.base;
        plant->customName = state.name;
        return plant;
    }

    // Waits for the queues and for what they hand back to the main thread.
    void finish() {
        // The order follows the work: jobs settle first because they may queue history writes, the
        // drain waits for those, the events deliver what was handed back to the main thread, and
        // the last settle covers jobs that this started.
        EXPECT_TRUE(settle());
        historyQueue().drain();
        QCoreApplication::processEvents();
        EXPECT_TRUE(settle());
    }

    PlantStore store{dir_.path()};
    UndoStack stack;
    std::unique_ptr<PotOperations> pots;
    std::unique_ptr<GardenUndo> undo;
    std::unique_ptr<AsidePlants> aside;
    double trunk = 12;
    int shelfReloads = 0;
};

TEST_F(AsideMovesTest, APlantPutAsideLeavesTheDesktopWithItsStateAndThumbnail) {
    auto plant = addPlant(1);
    plant->customName = "Gigi";
    // The thumbnail is drawn with the plant's renderer, so one is made here from the model's
    // present form.
    test::shownOf(*plant).renderer =
        TreeRenderer::make(plant->growth.model.species, plant->growth.model.form());
    ASSERT_NE(plant->shown.renderer, nullptr) << "the thumbnail is drawn on the GPU";
    bool done = false;
    const std::string log = logged([&] {
        aside->putAside(plant, [&] { done = true; });
        EXPECT_FALSE(desk.contains(plant)) << "it leaves the desktop at once";
        EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
        // Drained as well as waited for, so that the history file looked for below has been
        // written.
        historyQueue().drain();
    });
    EXPECT_NE(log.find("Gigi messa da parte (giorno 0)"), std::string::npos) << log;
    EXPECT_EQ(shelfReloads, 1) << "the shelf shows it before `done` runs";
    const std::optional<PlantState> state = store.readState(plant->uid);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->onDesktop);
    // The date is the test clock's time, and the listing sorts by it.
    EXPECT_EQ(state->asideSince, t);
    EXPECT_EQ(state->name, "Gigi");
    const QImage thumbnail(QString::fromStdString((dir_ / plant->uid / "miniatura.png").string()), "PNG");
    EXPECT_EQ(thumbnail.size(), QSize(280, 280));
    EXPECT_TRUE(std::filesystem::exists(HistoryFile::currentURL(dir_ / plant->uid)))
        << "its history keeps how it was";
    ASSERT_EQ(aside->list().size(), 1u);
    EXPECT_EQ(aside->list()[0].id, plant->uid);
}

TEST_F(AsideMovesTest, APlantIsTakenOutIntoAPotOnlyWhenItsTrunkFits) {
    const struct {
        const char* name;
        // The limit is inclusive: a trunk of 12 is over 10 and refused, but equal to 12 and taken.
        double maxTrunk;
        bool fits;
    } cases[] = {{"a pot for 10 points refuses 12", 10, false}, {"a pot for 12 points takes 12", 12, true}};
    PlantState state;
    state.id = "abcdefghjk";
    state.number = 9;
    state.name = "Rina";
    state.species = Species::latifoglia().id;
    state.onDesktop = false;
    // Stored without a pot, so standing in one takes a second action after the plant is back on
    // the desk.
    state.potless = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PotKind kind = PotKind::standard();
        kind.maxTrunk = c.maxTrunk;
        const EmptyPot into{.id = 5, .kind = kind, .base = {600, 150}};
        // Replaces the whole list, so the pot left over from the refused row does not add to the
        // next one.
        desk.setEmptyPots({into});
        bool out = false;
        const std::string log = logged([&] {
            out = aside->takeOut(state, into.base, into);
            finish();
        });
        EXPECT_EQ(out, c.fits);
        if (!c.fits) {
            EXPECT_NE(log.find("Rina: il tronco (12 pt) non ci sta nel vaso Terracotta medio"),
                      std::string::npos)
                << log;
            // The refusal depends on the loaded plant's trunk, so it comes after loading and must
            // still leave no plant, no lost pot and no undo step.
            EXPECT_TRUE(desk.empty());
            EXPECT_EQ(desk.emptyPots().size(), 1u) << "the pot stays";
            EXPECT_TRUE(stack.empty());
            continue;
        }
        ASSERT_EQ(desk.plants().size(), 1u);
        const std::shared_ptr<Plant> plant = desk.plants()[0];
        EXPECT_EQ(desk.selectedID(), plant->id);
        EXPECT_NE(log.find("Rina di nuovo sulla Scrivania (giorno 0) a 600, 150"), std::string::npos) << log;
        EXPECT_EQ(plant->growth.model.base, (Point{600, 150}));
        EXPECT_FALSE(plant->growth.model.potless) << "it stands in the pot";
        EXPECT_TRUE(desk.emptyPots().empty());
        ASSERT_EQ(stack.size(), 1u) << "taking out and repotting are one undo step";

        // The undo takes it out of the pot and sets it aside again.
        undo->undoLast();
        finish();
        EXPECT_TRUE(desk.empty());
        ASSERT_EQ(desk.emptyPots().size(), 1u);
        EXPECT_EQ(desk.emptyPots()[0].id, 5);
        const std::optional<PlantState> stored = store.readState(state.id);
        ASSERT_TRUE(stored);
        EXPECT_FALSE(stored->onDesktop);
        EXPECT_EQ(stored->potless, true) << "set aside again as it came, without a pot";
        // Setting the plant aside as part of an undo must not push a new step, or the undo could
        // itself be undone as a user's action.
        EXPECT_TRUE(stack.empty());
    }
}

}  // namespace
}  // namespace verdany
