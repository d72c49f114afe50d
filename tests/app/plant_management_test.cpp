// Adding, removing and deleting plants and their care, through the application's own objects over a
// store folder of the test's own: what reaches the desk, the log and the disk.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "app/app_delegate.h"
#include "app/app_globals.h"
#include "app/application_log.h"
#include "base/log.h"
#include "desktop/empty_pot_window.h"
#include "desktop/history_queue.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/prefs.h"
#include "guide/guide.h"
#include "panels/confirm_tip.h"
#include "panels/floating_panel.h"
#include "platform/main_thread.h"
#include "platform/settings.h"
#include "quiet_delegate.h"
#include "store/history_file.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

using test::owned;

// Launches a complete application object for each test and follows plants through the desk in
// memory, the logged text and the files of a temporary data folder. Tests reach the delegate's
// parts through `owned(*delegate)` and change them mostly inside `run`, so that background work
// has settled before an assertion reads the result. Questions to the user are answered in `answer`
// by clicking the real button. The folder and the settings outlive the delegate, which lets a test
// end one delegate and call `SetUp` again to act out a restart.
class PlantManagementTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::qtApp();
        // Set before the delegate is built, so that its store lands under `dir_`, where
        // `storeDir()` looks; the final 1 replaces a value already in the environment.
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        setLogSink(writeApplicationLog);
        // A first run: the launch plants nothing of its own.
        delegate = test::quietDelegate(settings);
        // Launching inside `run` settles the jobs of the launch before the guide is ended.
        run([&] { delegate->applicationDidFinishLaunching(); });
        test::endFirstRunGuide(*delegate);
    }
    void TearDown() override {
        // `run` settles through `*delegate`, so the delegate can be released only once this has
        // returned.
        run([&] { delegate->applicationWillTerminate(); });
        delegate.reset();
    }

    fs::path storeDir() const { return dir_ / "data" / appFolder; }

    // Runs `body`, lets the main thread install what the queues hand back and waits for both queues;
    // returns what was logged meanwhile.
    template <class Body>
    std::string run(Body body) {
        // Body and settling are both captured, so lines logged while a background job is being
        // installed are in the returned text too.
        return test::printed([&] {
            body();
            test::settle(*delegate);
        });
    }

    std::shared_ptr<Plant> add(Point base, std::optional<double> severity) {
        std::shared_ptr<Plant> plant;
        run([&] {
            plant = owned(*delegate).loader.addPlant(Species::edera(), base, PotKind::standard(), severity);
        });
        return plant;
    }

    // The open confirmation, answered with the button of `title`.
    bool answer(const QString& title) {
        ConfirmTip& tip = owned(*delegate).confirm;
        // False means that no box is open and visible or, further down, that no button bears the
        // title; callers assert on it, so a test stops rather than going on with an unanswered
        // question.
        if (!tip.waiting() || !tip.panel() || !tip.panel()->isVisible()) return false;
        for (QPushButton* button : {tip.yesButton(), tip.noButton()}) {
            if (!button || button->text() != title) continue;
            // Clicking does not wait for the work it sets off, so callers follow with an empty
            // `run` before they look at the disk.
            button->click();
            return true;
        }
        return false;
    }

    // Declared first because the settings path is built from it; members are destroyed in reverse,
    // so the folder outlasts the settings and the delegate.
    test::TempDir dir_;
    Settings settings{dir_ / "impostazioni.json"};
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(PlantManagementTest, TwoPlantsAddedOneRemovedThenDeleted) {
    ASSERT_TRUE(delegate->firstRun());
    const Size screen = owned(*delegate).screen.size();

    // The first plant: its base kept inside the margins, the default care, its start recorded.
    auto first = add({0, 0}, std::nullopt);
    ASSERT_TRUE(first);
    // Both coordinates of {0, 0} lie below the minimum: x is raised to 40 and y to
    // `Desk::lowestBase`.
    EXPECT_EQ(first->shown.base, (Point{40, Desk::lowestBase}));
    EXPECT_EQ(first->growth.model.care.severity, 1.0);
    EXPECT_EQ(first->growth.model.care.water, 0.8);
    EXPECT_FALSE(first->growth.model.care.automatic);
    EXPECT_EQ(owned(*delegate).desk.selectedID(), first->id);
    ASSERT_EQ(HistoryFile::all(storeDir() / first->uid).size(), 1u);
    EXPECT_EQ(HistoryFile::all(storeDir() / first->uid)[0].kind, HistoryKind::start);

    // Automatic and gentle care for all, then a second plant inherits both from the selected one.
    run([&] {
        owned(*delegate).care.setAutoCare(true);
        owned(*delegate).care.setGentle(true);
    });
    EXPECT_TRUE(owned(*delegate).care.autoCareOn());
    EXPECT_TRUE(owned(*delegate).care.gentleOn());
    auto second = add({5000, 5000}, std::nullopt);
    ASSERT_TRUE(second);
    // The far corner is clamped as well, to 40 from the right and 120 from the top; on a 1440 x
    // 900 screen that would give {1400, 780}.
    EXPECT_EQ(second->shown.base, (Point{screen.width - 40, screen.height - 120}));
    EXPECT_TRUE(second->growth.model.care.automatic);
    EXPECT_EQ(second->growth.model.care.severity, 0);
    EXPECT_EQ(owned(*delegate).desk.selectedID(), second->id);
    EXPECT_EQ(second->id, first->id + 1);

    // Read back from disk, so this checks what was saved and not just the desk in memory.
    std::optional<PlantIndex> index = owned(*delegate).store.readIndex().index;
    ASSERT_TRUE(index);
    EXPECT_EQ(index->desktop, (std::vector<std::string>{first->uid, second->uid}));
    EXPECT_EQ(index->selected, second->uid);

    // Gentle mode off gives both plants the severity that was put aside.
    run([&] { owned(*delegate).care.setGentle(false); });
    EXPECT_EQ(first->growth.model.care.severity, 1.0);
    // This plant was added with gentle care already on and has only shown severity 0, so the 1.0
    // must come from the value put aside, not from an earlier severity of its own.
    EXPECT_EQ(second->growth.model.care.severity, 1.0);

    // Watering the selected plant records it.
    run([&] { owned(*delegate).care.care(true); });
    ASSERT_FALSE(second->growth.model.events.empty());
    EXPECT_EQ(second->growth.model.events.back().kind, EventKind::water());
    EXPECT_EQ(second->growth.model.care.water, 1.0);

    // Removing the selected plant selects the first; its folder stays.
    const std::string removed = run([&] { owned(*delegate).removal.remove(*second); });
    EXPECT_NE(removed.find("pianta tolta dalla Scrivania: " + second->shownName()), std::string::npos)
        << removed;
    EXPECT_EQ(owned(*delegate).desk.selectedID(), first->id);
    index = owned(*delegate).store.readIndex().index;
    ASSERT_TRUE(index);
    EXPECT_EQ(index->desktop, std::vector<std::string>{first->uid});
    EXPECT_EQ(index->selected, first->uid);
    EXPECT_TRUE(fs::exists(storeDir() / second->uid));

    const std::string deleted =
        run([&] { owned(*delegate).removal.deleteFolder(second->uid, second->history); });
    EXPECT_FALSE(fs::exists(storeDir() / second->uid));
    EXPECT_NE(deleted.find("cartella " + second->uid + " cancellata"), std::string::npos) << deleted;
    // Deletion is limited to the folder of the given uid; the neighbour's must survive.
    EXPECT_TRUE(fs::exists(storeDir() / first->uid));
}

TEST_F(PlantManagementTest, TheTrashAsksInABoxAndDeletesOnlyOnYes) {
    auto plant = add({300, 100}, std::nullopt);
    ASSERT_TRUE(plant);
    const fs::path folder = storeDir() / plant->uid;

    // This call only opens the question; nothing is removed until a button is clicked.
    owned(*delegate).removal.deletePlant(plant->id);
    ASSERT_TRUE(answer("Annulla"));
    // An empty body still settles the queues, so a deletion wrongly set off by the refusal would
    // have shown by the next checks.
    run([] {});
    EXPECT_TRUE(owned(*delegate).desk.contains(plant));
    EXPECT_TRUE(fs::exists(folder));

    owned(*delegate).removal.deletePlant(plant->id);
    ASSERT_TRUE(answer("Elimina"));
    run([] {});
    EXPECT_FALSE(owned(*delegate).desk.contains(plant));
    EXPECT_FALSE(fs::exists(folder));
    std::optional<PlantIndex> index = owned(*delegate).store.readIndex().index;
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->desktop.empty());
}

TEST_F(PlantManagementTest, EmptyPotsStandOnTheDesktopAndComeBackAfterARestart) {
    // The returned id is the key for finding the pot's window, both now and after the restart.
    const int64_t id = owned(*delegate).desk.putEmptyPot(PotKind::standard(), {600, 80});
    ASSERT_NE(owned(*delegate).emptyPots.window(id), nullptr);
    EXPECT_TRUE(owned(*delegate).emptyPots.window(id)->isVisible());
    run([&] { owned(*delegate).saver.saveIndex(); });
    run([&] { delegate->applicationWillTerminate(); });
    // Assigning a new delegate in `SetUp` would build it before destroying the old one; releasing
    // it here keeps two from sharing the store.
    delegate.reset();

    // `dir_` is unchanged, so this second launch reads the index that the first one saved.
    SetUp();
    ASSERT_EQ(owned(*delegate).desk.emptyPots().size(), 1u);
    EXPECT_EQ(owned(*delegate).desk.emptyPots()[0].base, (Point{600, 80}));
    ASSERT_NE(owned(*delegate).emptyPots.window(id), nullptr);
    EXPECT_TRUE(owned(*delegate).emptyPots.window(id)->isVisible());
    // The counter resumes past the restored pot, so a new pot can't be given an id already in use.
    EXPECT_EQ(owned(*delegate).desk.nextPotID(), id + 1);
}

TEST_F(PlantManagementTest, APlantPutAsideComesBackAndAnUndoSetsItAsideAgain) {
    auto plant = add({400, 100}, std::nullopt);
    ASSERT_TRUE(plant);
    const std::string uid = plant->uid;
    std::string log = run([&] { owned(*delegate).aside.putAside(plant); });
    EXPECT_NE(log.find("messa da parte (giorno 0)"), std::string::npos) << log;
    EXPECT_TRUE(owned(*delegate).desk.empty());
    // A copy of the list, so `aside[0]` stays valid below while the plant is taken off the shelf.
    std::vector<PlantState> aside = owned(*delegate).aside.list();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].id, uid);
    EXPECT_FALSE(aside[0].onDesktop);
    std::optional<PlantIndex> index = owned(*delegate).store.readIndex().index;
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->desktop.empty());

    // Back from the shelf while gardening: on the desktop where it was dropped, then set aside again by
    // one undo.
    run([&] { owned(*delegate).gardening.startEditing(); });
    bool out = false;
    log = run([&] { out = owned(*delegate).aside.takeOut(aside[0], {700, 150}, std::nullopt); });
    EXPECT_TRUE(out);
    ASSERT_EQ(owned(*delegate).desk.plants().size(), 1u);
    EXPECT_EQ(owned(*delegate).desk.plants()[0]->uid, uid);
    EXPECT_EQ(owned(*delegate).desk.plants()[0]->shown.base, (Point{700, 150}));
    EXPECT_NE(log.find("di nuovo sulla Scrivania (giorno 0) a 700, 150"), std::string::npos) << log;
    EXPECT_TRUE(owned(*delegate).aside.list().empty());
    // Exactly one action: a single undo must reverse the whole return, both the place on the
    // desktop and the absence from the shelf.
    ASSERT_EQ(owned(*delegate).gardening.undoStack().size(), 1u);
    run([&] { owned(*delegate).gardening.undo().undoLast(); });
    EXPECT_TRUE(owned(*delegate).desk.empty());
    ASSERT_EQ(owned(*delegate).aside.list().size(), 1u);
    run([&] { owned(*delegate).gardening.endEditing(); });
}

}  // namespace
}  // namespace verdany
