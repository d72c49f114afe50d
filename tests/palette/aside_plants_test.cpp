#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>

#include "desktop/desk.h"
#include "palette/aside_plants.h"
#include "platform/serial_queue.h"
#include "store/plant_store.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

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
    EXPECT_EQ(ids(AsidePlants::setAside(stored, desktop)),
              (std::vector<std::string>{"new", "old", "same", "undated1", "undated2"}))
        << "ties keep the store's order";
}

TEST(AsidePlants, ShownNameFallsBackToSpeciesAndNumber) {
    PlantState s = state("a", false, 1);
    s.species = "specie-sconosciuta";
    s.number = 4;
    EXPECT_EQ(AsidePlants::shownName(s), "specie-sconosciuta 4") << "an unknown species shows its id";
    s.name = "Gigi";
    EXPECT_EQ(AsidePlants::shownName(s), "Gigi");
}

// Deleting a plant set aside: the folder goes after every write queued before, and the main thread never
// waits for the queues.
class AsideDeleteTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }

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
    std::shared_future<void> go = release.get_future().share();
    work.async([this, go, id] {
        go.wait();
        history.async([this, id] { std::ofstream(*store.folder(id) / "storia.tmp") << "late"; });
    });
    bool done = false;
    ::testing::internal::CaptureStdout();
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
    aside.deleteAside(state("mnpqrstuvw", false, 1), [&] { done = true; });
    EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("eliminata (era messa da parte), cartella mnpqrstuvw cancellata"),
              std::string::npos)
        << logged;
}

}  // namespace
}  // namespace verdany
