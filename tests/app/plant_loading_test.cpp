// Launches, saves and quits against a store folder of each test's own.

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include <QScreen>

#include "app/app_delegate.h"
#include "app/app_delegate_access.h"
#include "app/app_globals.h"
#include "app/application_log.h"
#include "base/log.h"
#include "desktop/history_queue.h"
#include "desktop/plant.h"
#include "desktop/plant_fixtures.h"
#include "desktop/plant_history.h"
#include "desktop/save_failures.h"
#include "platform/settings.h"
#include "quiet_delegate.h"
#include "store/history_codec.h"
#include "store/history_file.h"
#include "store/history_reader.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode because it also serves the compressed history records. A missing file gives
// an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts the places where the part begins, going on one character after each hit.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

using test::owned;

// A restart is played by dropping one delegate and making another over the same temporary folder,
// so what the second one shows was read from disk. The tests look at the delegate's parts through
// owned() and at the log lines caught by run().
class PlantLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        verdany::test::qtApp();
        // Has to be set before a delegate is made, so that the delegate's store and storeDir()
        // below are the same folder.
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        fs::create_directories(storeDir());
        // The entry point routes the one log to the application's sink before the delegate exists.
        setLogSink(writeApplicationLog);
    }

    fs::path storeDir() const { return dir_ / "data" / appFolder; }
    PlantStore store() const { return PlantStore(storeDir()); }

    // A delegate whose alerts and quit are dropped; `renderers` says whether plants get renderers.
    std::unique_ptr<AppDelegate> make(bool renderers = true) {
        // The settings belong to the fixture, so delegates made one after the other in a test
        // share them.
        return test::quietDelegate(settings, renderers);
    }

    // Runs `body`, lets the main thread install what the queues hand back, waits for both queues and
    // returns everything printed meanwhile.
    template <class Body>
    std::string run(AppDelegate& delegate, Body body) {
        ::testing::internal::CaptureStdout();
        // Calls of run() cannot be nested, because GoogleTest captures stdout for one capture at a
        // time.
        body();
        // The queues print too, so the captured text is taken after they have settled.
        settle(delegate);
        return ::testing::internal::GetCapturedStdout();
    }

    // While frames are read back, a plant's short first cycle may come due; a cycle it would start then is
    // held back, so that what a test sees is what its launch or quit did.
    void settle(AppDelegate& delegate) { test::settleWithCyclesHeld(delegate); }

    std::string launch(AppDelegate& delegate) {
        return run(delegate, [&] { delegate.applicationDidFinishLaunching(); });
    }
    std::string quit(AppDelegate& delegate) {
        // The delegate stays alive after this call; a test that goes on to launch again drops it
        // first.
        return run(delegate, [&] { delegate.applicationWillTerminate(); });
    }

    // A store that has been used: an index without plants, so that no launch is a first run.
    void usedStore() const { store().writeIndex(PlantIndex{}); }

    // A stored plant with one start record of a model at `base`.
    void storedPlant(const std::string& id, int64_t number, bool onDesktop, int64_t cycle = 0) const {
        // The folder comes first, as the history and the state are both written into it. The index
        // is left alone: a test that needs the plant listed there writes it itself.
        store().createFolder(id);
        PlantHistory history(storeDir() / id);
        GrowthModel model = test::broadleaf({300, 150});
        model.cycle = cycle;
        // An ASSERT in a helper returns from the helper alone, so after a failure the test would
        // go on without the plant's state.
        ASSERT_TRUE(history.append(HistoryKind::start, model, "grande", std::nullopt).written);
        PlantState state;
        state.id = id;
        // Number 0 stands for a plant without a number, which gets one at the launch.
        state.number = number;
        state.species = model.species.id;
        state.cycle = cycle;
        state.pot = "grande";
        state.onDesktop = onDesktop;
        store().writeState(state);
    }

    // Declared before the settings, whose path is built from it, and destroyed after them.
    verdany::test::TempDir dir_;
    Settings settings{dir_ / "impostazioni.json"};
};

TEST_F(PlantLoadingTest, AFirstRunPlantsNothingAndItsQuitLeavesAnEmptyIndex) {
    // SetUp has made the store folder, so it is removed to start from nothing.
    fs::remove_all(storeDir());
    auto delegate = make();
    const std::string out = launch(*delegate);
    EXPECT_TRUE(delegate->firstRun());
    EXPECT_TRUE(owned(*delegate).desk.empty());
    // The patterns begin with a space because the date and time of a log line end in one; this
    // ties the match to the start of the message.
    EXPECT_NE(out.find(" 0 piante caricate (); memoria "), std::string::npos) << out;

    quit(*delegate);
    std::optional<PlantIndex> index = store().readIndex().index;
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->desktop.empty());
    EXPECT_EQ(index->nextNumber, 1);

    // The next launch finds a used store with an empty desktop.
    delegate.reset();
    // The first delegate is gone by now, so two of them do not work on the store at once.
    auto next = make();
    launch(*next);
    EXPECT_FALSE(next->firstRun());
    // An empty desktop in a used store gets one plant, unlike the first run above.
    EXPECT_EQ(owned(*next).desk.plants().size(), 1u);
}

TEST_F(PlantLoadingTest, AnEmptyDesktopGetsABroadleafInTheStandardPotWithItsFilesWritten) {
    usedStore();
    auto delegate = make();
    const std::string out = launch(*delegate);
    ASSERT_EQ(owned(*delegate).desk.plants().size(), 1u);
    const auto plant = owned(*delegate).desk.plants().front();
    // The id on the desktop is the number kept in the state file, here the first one the store
    // gives out.
    EXPECT_EQ(plant->id, 1);
    EXPECT_EQ(owned(*delegate).desk.nextID(), 2);
    EXPECT_EQ(owned(*delegate).desk.selectedID(), 1);
    EXPECT_EQ(plant->shown.view.made().species.id, "latifogliaB");
    EXPECT_EQ(plant->pot(), PotKind::standard());
    // The plant stands at the middle of the screen's width, rounded to a whole point, which is why
    // the cast to int in the log check below loses nothing.
    EXPECT_EQ(plant->shown.base, (Point{std::round(owned(*delegate).screen.size().width / 2), 170}));
    EXPECT_EQ(plant->shown.view.made().care.severity, 1.0);
    EXPECT_EQ(plant->shown.view.made().care.water, 0.8);
    EXPECT_FALSE(plant->shown.view.made().care.automatic);
    EXPECT_TRUE(PlantStore::isID(plant->uid));

    // The card is built on the work queue and installed.
    EXPECT_EQ(plant->info().speciesID, "latifogliaB");
    EXPECT_FALSE(plant->info().text.empty());
    EXPECT_NE(out.find(" Latifoglia 1: nuovo vaso (Latifoglia) a " +
                       std::to_string(static_cast<int>(plant->shown.base.x)) + ", 170, cartella " +
                       plant->uid + " ("),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" storia " + plant->uid + ": inizio 1 (ciclo 0), completo "), std::string::npos)
        << out;

    // No quit has run yet: the launch alone has written the index, the state and the first history
    // record.
    std::optional<PlantIndex> index = store().readIndex().index;
    ASSERT_TRUE(index);
    EXPECT_EQ(index->desktop, std::vector<std::string>{plant->uid});
    // The index names the selected plant by its folder name, while the desktop selects it by its
    // number.
    EXPECT_EQ(index->selected, plant->uid);
    EXPECT_EQ(index->nextNumber, 2);
    std::optional<PlantState> state = store().readState(plant->uid);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->number, 1);
    EXPECT_EQ(state->pot, "medio");
    EXPECT_EQ(state->species, "latifogliaB");
    ASSERT_EQ(HistoryFile::all(storeDir() / plant->uid).size(), 1u);
    EXPECT_EQ(HistoryFile::all(storeDir() / plant->uid)[0].kind, HistoryKind::start);
}

TEST_F(PlantLoadingTest, ASecondLaunchLoadsThePlantAtTheCycleItWasSavedAt) {
    usedStore();
    std::string uid;
    {
        auto delegate = make();
        launch(*delegate);
        ASSERT_EQ(owned(*delegate).desk.plants().size(), 1u);
        auto plant = owned(*delegate).desk.plants().front();
        uid = plant->uid;
        // The growth model is changed on the work queue, so that no task there can see it half
        // changed; the pot and the name are set on the main thread.
        owned(*delegate).work.sync([&] {
            plant->growth.model.cycle = 5;
            plant->growth.model.days = 10;
        });
        // find() returns an optional, so the id must be one of the known pots.
        plant->setPot(*PotKind::find(std::string("plastica-grande")));
        plant->customName = "Ugo";
        const std::string out = quit(*delegate);
        EXPECT_NE(out.find(" 1 piante salvate in "), std::string::npos) << out;
        // The new cycle changes the record, so the quit counts it as changed although the test
        // sets no flag.
        EXPECT_NE(out.find(" s (1 cambiate, "), std::string::npos) << out;
    }
    // The first delegate and its plant went out of scope with the block, so the values below
    // cannot come from memory.
    auto delegate = make();
    const std::string out = launch(*delegate);
    ASSERT_EQ(owned(*delegate).desk.plants().size(), 1u);
    const auto plant = owned(*delegate).desk.plants().front();
    EXPECT_EQ(plant->uid, uid);
    EXPECT_EQ(plant->id, 1);
    EXPECT_EQ(plant->growth.model.cycle, 5);
    EXPECT_EQ(plant->growth.model.days, 10);
    EXPECT_EQ(plant->pot().id, "plastica-grande");
    EXPECT_EQ(plant->customName, "Ugo");
    // Cycle 5 comes from the record saved at the quit, while the history still counts the one
    // start record: such a save replaces the current record and adds no state.
    EXPECT_NE(out.find(" pianta " + uid + " letta: ciclo 5, 1 stati nella storia\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find(" 1 piante caricate (Ugo: ciclo 5, 1 nodi); memoria "), std::string::npos) << out;
    // A plant that was loaded counts as a filled desktop, so no new one is planted.
    EXPECT_EQ(out.find("nuovo vaso"), std::string::npos) << out;
}

// The summary has two counts. The first is the plants handed to the history queue, the second, in
// brackets, the records that were really written because their content differs from the last one.
TEST_F(PlantLoadingTest, UnchangedPlantsAndFilesAreNotWrittenAgain) {
    usedStore();
    auto delegate = make();
    launch(*delegate);
    ASSERT_EQ(owned(*delegate).desk.plants().size(), 1u);
    const auto plant = owned(*delegate).desk.plants().front();
    const fs::path folder = storeDir() / plant->uid;

    // The plant is still marked as unsaved after the launch, so this first save hands it over.
    std::string out = run(*delegate, [&] { owned(*delegate).saver.save(true); });
    EXPECT_NE(out.find(" 1 piante salvate in "), std::string::npos) << out;
    EXPECT_FALSE(plant->unsaved);

    // Nothing changed: the second save hands nothing over and says nothing.
    const auto stateTime = fs::last_write_time(folder / "pianta.json");
    const auto indexTime = fs::last_write_time(storeDir() / "indice.json");
    const auto currentTime = fs::last_write_time(HistoryFile::currentURL(folder));
    out = run(*delegate, [&] { owned(*delegate).saver.save(true); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(fs::last_write_time(folder / "pianta.json"), stateTime);
    EXPECT_EQ(fs::last_write_time(storeDir() / "indice.json"), indexTime);

    // A changed plant with unchanged files: only its record goes; a rename changes only the files.
    plant->unsaved = true;
    out = run(*delegate, [&] { owned(*delegate).saver.save(true); });
    EXPECT_NE(out.find(" 1 piante salvate in "), std::string::npos) << out;
    // The flag sent the plant over, but its record equals the one on disk, so nothing is written.
    EXPECT_NE(out.find(" (0 cambiate, 0.0 MB)"), std::string::npos) << out;
    EXPECT_EQ(fs::last_write_time(folder / "pianta.json"), stateTime);
    plant->customName = "Ugo";
    out = run(*delegate, [&] { owned(*delegate).saver.save(true); });
    // A new name is found by comparing the state with what was last written. It needs no flag and
    // hands no plant to the history queue.
    EXPECT_NE(out.find(" 0 piante salvate in "), std::string::npos) << out;
    EXPECT_EQ(store().readState(plant->uid)->name, "Ugo");

    // Without `onlyChanged` everything goes again; an unchanged record is skipped by its digest.
    out = run(*delegate, [&] { owned(*delegate).saver.save(false); });
    EXPECT_NE(out.find(" 1 piante salvate in "), std::string::npos) << out;
    EXPECT_NE(out.find(" (0 cambiate, 0.0 MB)"), std::string::npos) << out;
    EXPECT_EQ(fs::last_write_time(HistoryFile::currentURL(folder)), currentTime);
    // The saves of this test replace the current record, so the history still holds the start
    // record alone.
    EXPECT_EQ(HistoryFile::all(folder).size(), 1u);
}

TEST_F(PlantLoadingTest, ASaveWhoseRecordFailedIsRetriedAtTheNextSave) {
    usedStore();
    auto delegate = make();
    launch(*delegate);
    ASSERT_EQ(owned(*delegate).desk.plants().size(), 1u);
    const auto plant = owned(*delegate).desk.plants().front();
    const fs::path folder = storeDir() / plant->uid;
    owned(*delegate).work.sync([&] { plant->growth.model.cycle = 3; });
    plant->unsaved = true;

    // The folder is moved aside rather than deleted so that it can come back with its content. A
    // file in its place makes the writes fail even for root, whom file permissions would not stop.
    fs::rename(folder, dir_ / "aside");
    std::ofstream(folder) << "un file al posto della cartella";
    std::string out = run(*delegate, [&] { owned(*delegate).saver.save(true); });
    EXPECT_NE(out.find(" storia non scritta (" + plant->uid + ", salvato): "), std::string::npos) << out;
    EXPECT_NE(out.find(" (0 cambiate, "), std::string::npos) << out;
    // The save clears the mark when it hands the plant over. The failure puts it back on the main
    // thread, so events have to be served until it shows.
    EXPECT_TRUE(verdany::test::processEventsUntil([&] { return plant->unsaved; }));

    fs::remove(folder);
    fs::rename(dir_ / "aside", folder);
    // The test sets no mark here: the one put back by the failure is what makes this save take the
    // plant again.
    out = run(*delegate, [&] { owned(*delegate).saver.save(true); });
    EXPECT_NE(out.find(" (1 cambiate, "), std::string::npos) << out;
    EXPECT_EQ(HistoryFile::readCurrent(folder).cycle, 3);
}

// A plant folder that cannot be written (a file stands in its place, as a full disk or a read-only
// folder would refuse the writes): the user is told once in a bubble and why, the log says it once rather
// than at every cycle, the save's summary counts what failed, the saver keeps trying, and once the folder
// is back the next writes put the plant's newest state in the store and the bubble goes.
TEST_F(PlantLoadingTest, WritesThatFailAreToldOnceCountedAndTriedUntilTheyAreWritten) {
    usedStore();
    auto delegate = make();
    launch(*delegate);
    ASSERT_EQ(owned(*delegate).desk.plants().size(), 1u);
    const auto plant = owned(*delegate).desk.plants().front();
    const fs::path folder = storeDir() / plant->uid;
    fs::rename(folder, dir_ / "aside");
    std::ofstream(folder) << "un file al posto della cartella";

    std::string out = run(*delegate, [&] {
        for (int cycle = 1; cycle <= 5; ++cycle) {
            owned(*delegate).work.sync([&] { plant->growth.model.cycle = cycle; });
            recordHistory(owned(*delegate).work, plant, HistoryKind::cycle);
            // Both queues are emptied after each record, so that five separate writes fail, one a
            // cycle, and none is still waiting when the model changes again.
            owned(*delegate).work.drain();
            historyQueue().drain();
        }
    });
    // The failure is known on the history queue first and reaches the saver through the main
    // thread's events.
    EXPECT_TRUE(
        verdany::test::processEventsUntil([&] { return owned(*delegate).saver.failures().failing(); }));
    EXPECT_EQ(count(out, " storia non scritta ("), 1u) << "one line, not one a cycle: " << out;
    EXPECT_TRUE(owned(*delegate).saveWarning.told());
    ASSERT_NE(owned(*delegate).saveWarning.bubble().label(), nullptr);
    EXPECT_TRUE(owned(*delegate).saveWarning.bubble().shown());
    EXPECT_TRUE(owned(*delegate).saver.retrying());

    // Everything is written this time, the plant's state too, which fails in its folder as well.
    out = run(*delegate, [&] { owned(*delegate).saver.save(false); });
    // The plant that failed is taken out of the first count and listed after it, so the summary
    // reads 0 saved and 1 not saved.
    EXPECT_NE(out.find(" 0 piante salvate in "), std::string::npos) << out;
    EXPECT_NE(out.find("; 1 non salvate ("), std::string::npos) << "the summary counts what failed: " << out;
    EXPECT_EQ(count(out, "messaggio: "), 0u) << "the bubble comes once: " << out;
    // The plant was already failing, so this failure adds to its count without a new line.
    EXPECT_EQ(count(out, " storia non scritta ("), 0u) << out;

    fs::remove(folder);
    fs::rename(dir_ / "aside", folder);
    owned(*delegate).work.sync([&] { plant->growth.model.cycle = 6; });
    // The record that gets through brings the state and the index after it, without waiting for the
    // next retry.
    out = run(*delegate, [&] {
        recordHistory(owned(*delegate).work, plant, HistoryKind::cycle);
        owned(*delegate).work.drain();
        historyQueue().drain();
        // Waiting inside run() lets the save that follows the recovery start; the two drains after
        // it bring that save's lines into the captured text.
        EXPECT_TRUE(
            verdany::test::processEventsUntil([&] { return !owned(*delegate).saver.failures().failing(); }));
        owned(*delegate).work.drain();
        historyQueue().drain();
    });
    // Five cycle records and the one full save make the 6 failed writes.
    EXPECT_NE(out.find(" storia di nuovo scritta (" + plant->uid + ", ciclo) dopo 6 scritture non riuscite"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" 1 piante salvate in "), std::string::npos) << out;
    EXPECT_FALSE(owned(*delegate).saveWarning.bubble().shown());
    EXPECT_FALSE(owned(*delegate).saver.retrying());
    EXPECT_EQ(HistoryFile::readCurrent(folder).cycle, 6) << "the cycle shown last is in the store";
    // Compared with the plant's info rather than with 6, because the test put that cycle into the
    // model alone.
    EXPECT_EQ(store().readState(plant->uid)->cycle, plant->info().cycle);
}

// The state file held the number, so with the file the number is lost: the plant takes 2, the next
// free one in the index, and the one after it becomes 3. Pot and growth come from the history,
// which was not touched.
TEST_F(PlantLoadingTest, ADamagedStateIsRebuiltFromHistoryAndNumberedAnew) {
    storedPlant("bbbbbbbbbb", 1, true, 4);
    PlantIndex index;
    index.desktop = {"bbbbbbbbbb"};
    index.nextNumber = 2;
    store().writeIndex(index);
    // Opening the stream empties the valid state written before, so broken text is all that
    // remains.
    std::ofstream(storeDir() / "bbbbbbbbbb" / "pianta.json") << "{rotto";

    auto delegate = make();
    const std::string out = launch(*delegate);
    ASSERT_EQ(owned(*delegate).desk.plants().size(), 1u);
    EXPECT_EQ(owned(*delegate).desk.plants().front()->uid, "bbbbbbbbbb");
    EXPECT_EQ(owned(*delegate).desk.plants().front()->growth.model.cycle, 4);
    EXPECT_EQ(owned(*delegate).desk.plants().front()->id, 2);
    EXPECT_EQ(owned(*delegate).desk.nextID(), 3);
    // The damaged file is renamed rather than overwritten, so its content can still be looked at.
    EXPECT_NE(out.find(" pianta.json rovinato: spostato in pianta-rovinato-"), std::string::npos) << out;
    EXPECT_NE(out.find(" pianta bbbbbbbbbb: file di stato rifatto dall'ultimo stato (passo 4, giorno 0)"),
              std::string::npos)
        << out;
    EXPECT_EQ(store().readState("bbbbbbbbbb")->number, 2);
}

// A plant folder whose "storia" leads out of the store, as one brought in from elsewhere might: the link
// is set aside when the plant is loaded, and its records go into a new "storia" of its own.
TEST_F(PlantLoadingTest, AHistoryFolderThatIsALinkIsNeverWrittenThrough) {
    storedPlant("cccccccccc", 1, true, 3);
    usedStore();
    const fs::path outside = dir_ / "fuori";
    // The records themselves move outside and the link leads to them, so a write that followed the
    // link would land among them.
    fs::rename(storeDir() / "cccccccccc" / "storia", outside);
    fs::create_directory_symlink(outside, storeDir() / "cccccccccc" / "storia");

    auto delegate = make();
    std::string out = launch(*delegate);
    ASSERT_EQ(owned(*delegate).desk.plants().size(), 1u);
    EXPECT_EQ(owned(*delegate).desk.plants().front()->growth.model.cycle, 3);
    EXPECT_NE(out.find(" cccccccccc/storia è un collegamento simbolico: spostato in storia-collegamento-"),
              std::string::npos)
        << out;
    out = run(*delegate, [&] {
        // This record is what would go through the link; it has to end up in the new folder
        // instead.
        recordHistory(owned(*delegate).work, owned(*delegate).desk.plants().front(), HistoryKind::cycle);
    });
    EXPECT_FALSE(fs::is_symlink(storeDir() / "cccccccccc" / "storia"));
    EXPECT_EQ(HistoryFile::all(storeDir() / "cccccccccc").size(), 1u);
    size_t outsideFiles = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(outside)) ++outsideFiles;
    // The outside folder still has the one file it was moved with: nothing was added or removed
    // there.
    EXPECT_EQ(outsideFiles, 1u);
    quit(*delegate);
}

TEST_F(PlantLoadingTest, NumbersDesktopOrderSelectionAndEmptyPotsComeBackMended) {
    // Two plants have no number and the third, off the desktop, has 4. The index claims 3 as the
    // next number, which is too low, so the launch counts on from 4 and gives out 5 and 6.
    storedPlant("aaaaaaaaaa", 0, true);
    storedPlant("bbbbbbbbbb", 0, true);
    storedPlant("cccccccccc", 4, false);
    PlantIndex index;
    // The first entry is off the desktop by its own state, the second is listed twice and the last
    // is no folder name. That leaves bbbbbbbbbb, with aaaaaaaaaa added after it because its state
    // says it is on the desktop.
    index.desktop = {"cccccccccc", "bbbbbbbbbb", "bbbbbbbbbb", "../fuori"};
    index.selected = "zzzzzzzzzz";
    index.nextNumber = 3;
    // The first pot has a kind that is not known and becomes the standard one; "medio-scuro"
    // becomes "medio". The next pot id of 1 is behind the 7 in use, so it is raised to 8.
    index.pots = {{7, "gigante", 500, 60}, {2, "medio-scuro", 700, 60}};
    index.nextPotID = 1;
    store().writeIndex(index);

    auto delegate = make();
    const std::string out = launch(*delegate);
    // Unnumbered states take numbers from past the largest in use, in the store's order.
    EXPECT_EQ(store().readState("aaaaaaaaaa")->number, 5);
    EXPECT_EQ(store().readState("bbbbbbbbbb")->number, 6);
    EXPECT_EQ(owned(*delegate).desk.nextID(), 7);
    // The index's plants that are on the desktop, once each, then the others on the desktop.
    ASSERT_EQ(owned(*delegate).desk.plants().size(), 2u);
    EXPECT_EQ(owned(*delegate).desk.plants()[0]->uid, "bbbbbbbbbb");
    EXPECT_EQ(owned(*delegate).desk.plants()[1]->uid, "aaaaaaaaaa");
    // The selected name belongs to no plant, so the first plant on the desktop is selected, which
    // has number 6.
    EXPECT_EQ(owned(*delegate).desk.selectedID(), 6);
    EXPECT_EQ(owned(*delegate).desk.plants()[0]->pot().id, "grande");
    ASSERT_EQ(owned(*delegate).desk.emptyPots().size(), 2u);
    EXPECT_EQ(owned(*delegate).desk.emptyPots()[0].kind, PotKind::standard());
    EXPECT_EQ(owned(*delegate).desk.emptyPots()[1].kind.id, "medio");
    EXPECT_EQ(owned(*delegate).desk.emptyPots()[0].base, (Point{500, 60}));
    EXPECT_EQ(owned(*delegate).desk.nextPotID(), 8);
    // The plant off the desktop gets no such line: it is not loaded.
    EXPECT_EQ(count(out, " letta: ciclo 0, 1 stati nella storia"), 2u) << out;
    // The entry "../fuori", followed from the store folder, would lead to this path.
    EXPECT_FALSE(fs::exists(dir_ / "data" / "fuori"));

    // Saving writes the mended desktop back.
    quit(*delegate);
    std::optional<PlantIndex> saved = store().readIndex().index;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->desktop, (std::vector<std::string>{"bbbbbbbbbb", "aaaaaaaaaa"}));
    EXPECT_EQ(saved->selected, "bbbbbbbbbb");
    EXPECT_EQ(saved->pots.size(), 2u);
    // The unknown kind is gone from the index after the save: the pot goes back under the kind it
    // was given at the launch.
    EXPECT_EQ(saved->pots[0].kind, "medio");
    EXPECT_EQ(saved->nextPotID, 8);
}

TEST_F(PlantLoadingTest, PlantsOfANewerFormatStayUntouchedAndNoPlantIsAddedForThem) {
    storedPlant("nnnnnnnnnn", 1, true);
    const fs::path current = HistoryFile::currentURL(storeDir() / "nnnnnnnnnn");
    std::string text = HistoryCodec::unzip(readFile(current), HistoryCodec::maxUnzipped);
    // The ASSERT stops the test if the record no longer carries this text, since otherwise an
    // unchanged record would be launched. Both texts have 10 characters.
    const size_t at = text.find("\"format\":2");
    ASSERT_NE(at, std::string::npos) << text.substr(0, 200);
    text.replace(at, 10, "\"format\":3");
    std::ofstream(current, std::ios::binary | std::ios::trunc) << HistoryCodec::zip(text);
    usedStore();
    // Read after the change, so that the comparison at the end is with the record of the newer
    // format.
    const std::string before = readFile(current);

    // The second round shows that the first launch and quit left nothing behind that would change
    // the outcome.
    for (int launchNumber = 0; launchNumber < 2; ++launchNumber) {
        auto delegate = make();
        const std::string out = launch(*delegate);
        // The desktop is empty in a used store, which would normally bring a new plant; the
        // unreadable plant holds that back.
        EXPECT_TRUE(owned(*delegate).desk.empty());
        EXPECT_NE(
            out.find(" pianta nnnnnnnnnn: stato di una versione più nuova (formato 3), lasciata com'è\n"),
            std::string::npos)
            << out;
        quit(*delegate);
    }
    EXPECT_EQ(readFile(current), before);
    size_t folders = 0;
    // Each folder adds one and the index file adds none, so a plant made by mistake would bring
    // the count to 2.
    for (const auto& entry : fs::directory_iterator(storeDir())) folders += entry.is_directory();
    EXPECT_EQ(folders, 1u);
}

TEST_F(PlantLoadingTest, AStateWhoseIdIsNoFolderNameIsNotLoaded) {
    usedStore();
    auto delegate = make();
    launch(*delegate);
    PlantState state;
    state.id = "../fuori";
    state.number = 9;
    ::testing::internal::CaptureStdout();
    // The state is made by hand and given straight to the loader, which has to check the id itself
    // before it builds a path from it.
    EXPECT_EQ(owned(*delegate).loader.loadPlant(state, std::nullopt), nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" pianta ../fuori (senza nome): nome di cartella non valido, lasciata com'è"),
              std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists(dir_ / "data" / "fuori"));
}

// The plant was stored at (300, 150) and is asked for at (120, 80), so everything about it moves
// by (-180, -70). The model's base, the shown base and the nodes hold their own positions and have
// to move together.
TEST_F(PlantLoadingTest, APlantLoadedAtAPointIsMovedThere) {
    storedPlant("aaaaaaaaaa", 3, false);
    auto delegate = make();
    launch(*delegate);
    // readState() returns an optional, and the dereference relies on the state written by
    // storedPlant.
    auto plant = owned(*delegate).loader.loadPlant(*store().readState("aaaaaaaaaa"), Point{120, 80});
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(plant->growth.model.base, (Point{120, 80}));
    EXPECT_EQ(plant->shown.base, (Point{120, 80}));
    EXPECT_EQ(plant->growth.model.nodes.front().start, (Point{120, 80}));
}

TEST_F(PlantLoadingTest, WithoutARendererNoPlantIsMadeAndTheNewFolderGoes) {
    usedStore();
    auto delegate = make(/*renderers=*/false);
    launch(*delegate);
    EXPECT_TRUE(owned(*delegate).desk.empty());
    // The attempt uses up no number: the next plant can still be number 1.
    EXPECT_EQ(owned(*delegate).desk.nextID(), 1);
    // The index file stays in the store, so the check looks for folders alone.
    for (const auto& entry : fs::directory_iterator(storeDir()))
        EXPECT_FALSE(entry.is_directory()) << entry.path();
}

TEST_F(PlantLoadingTest, ThePlantWindowCoversThePotOnTheGridBelowTheOtherWindows) {
    usedStore();
    auto delegate = make();
    const std::string out = launch(*delegate);
    ASSERT_EQ(owned(*delegate).desk.plants().size(), 1u);
    const auto& plant = *owned(*delegate).desk.plants().front();
    ASSERT_TRUE(plant.shown.window);
    // The terracotta medium pot on (x, 170) needs (x - 106, 106, 212, 88), enlarged to the 64-pt grid.
    const double x = plant.shown.base.x;
    // With x at 960 the left edge goes from 854 down to 832 and the right one from 1066 up to
    // 1088, a width of 256. Vertically 106 goes down to 64 and 194 up to 256, which gives the
    // height of 192.
    const double left = std::floor((x - 106) / 64) * 64;
    const double right = std::ceil((x + 106) / 64) * 64;
    EXPECT_EQ(plant.shown.viewRect, (Rect{left, 64, right - left, 192}));
    const QRect screen = owned(*delegate).screen.screen()->geometry();
    // The plant's coordinates count up from the bottom of the screen and Qt's count down from the
    // top, so the upper edge at 256 becomes the screen's height minus 256.
    EXPECT_EQ(plant.shown.window->geometry(),
              QRect(screen.x() + static_cast<int>(left), screen.y() + screen.height() - 256,
                    static_cast<int>(right - left), 192));
    EXPECT_TRUE(plant.shown.window->isVisible());
    EXPECT_TRUE(plant.shown.window->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    EXPECT_NE(
        out.find(" Latifoglia 1: finestra " + std::to_string(static_cast<int>(right - left)) + "×192 pt\n"),
        std::string::npos)
        << out;

    // The pot layer holds the pot's picture over the pot's area: its body is opaque and shaded in the
    // pot's colour, the space beside it clear.
    PotWearLayers& wear = plant.shown.window->view->wear();
    const QImage& pot = wear.contents();
    ASSERT_FALSE(pot.isNull());
    const Rect& frame = wear.frame();
    // The frame is relative to the window's view, so the view's corner (left, 64) is subtracted.
    // With x at 960 it begins at 24 across and 44 up.
    EXPECT_EQ(frame, (Rect{x - 104 - left, 170 - 62 - 64, 208, 84}));
    const double ratio = pot.devicePixelRatio();
    // Turns a point of the desktop into a pixel of the picture: it subtracts the corners of the
    // view and the frame, flips the height because image rows run downwards, and scales by the
    // device pixel ratio. At ratio 1 the point (x - 10, 140) is pixel (94, 52).
    auto pixel = [&](Point p) {
        return pot.pixelColor(static_cast<int>((p.x - left - frame.x) * ratio),
                              static_cast<int>((frame.y + frame.height - (p.y - 64)) * ratio));
    };
    const QColor body = pixel({x - 10, 140});
    EXPECT_EQ(body.alpha(), 255);
    EXPECT_GT(body.red(), body.green());
    EXPECT_GT(body.green(), body.blue());
    // The tolerance leaves room for the shading over the pot's plain colour.
    EXPECT_NEAR(body.red(), PotKind::standard().color().red(), 30);
    // This point is pixel 164 of the 208 across, so it lies inside the picture but beside the
    // pot's body.
    EXPECT_EQ(pixel({x + 60, 140}).alpha(), 0);
}

}  // namespace
}  // namespace verdany
