// Taking plants away: off the desktop with the selection moved and the garden told, their folders
// deleted only after every job queued for them, and a deletion only after the user said yes.

#include <gtest/gtest.h>

#include <set>

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/confirm_bubble.h"
#include "desktop/confirm_fakes.h"
#include "desktop/history_queue.h"
#include "desktop/light_fixture.h"
#include "desktop/plant_history.h"
#include "desktop/plant_removal.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// Runs a real PlantRemoval over the fixture's desktop, with its outside effects replaced by
// members the tests can read or steer: index saves are counted, the question waits in the bubble
// until a test answers it, and the set of held plants decides which ones the gardener is working
// on.
class PlantRemovalTest : public test::DesktopTest {
protected:
    void SetUp() override {
        // The base comes first because flowers and windows are dereferenced below, and the light
        // is made before the removal for the same reason.
        test::DesktopTest::SetUp();
        light = test::quietLight(*this);
        removal = std::make_unique<PlantRemoval>(
            PlantRemoval::Services{.desk = desk,
                                   .store = store,
                                   .flowers = *flowers,
                                   .windows = *windows,
                                   .garden = garden,
                                   .light = *light,
                                   .work = work,
                                   .confirm = bubble,
                                   .saveIndex = [this] { ++indexSaves; },
                                   .pointer = [] { return QPoint(70, 80); },
                                   .held = [this](int64_t id) { return heldPlants.contains(id); }});
    }
    // Pending scenes and history jobs are finished while the objects they may use still exist. The
    // removal was given *light, so it goes before the light, and the base fixture goes last.
    void TearDown() override {
        settle();
        historyQueue().drain();
        removal.reset();
        light.reset();
        test::DesktopTest::TearDown();
    }

    // Both queues drained, in the order a deletion hops through them.
    void drainBoth() {
        // The work queue has to come first: a deletion waiting there hands itself on to the
        // history queue, so draining history first could return before the deletion had arrived
        // there.
        work.drain();
        historyQueue().drain();
    }

    // Shares the fixture's folder, so a plant's files can be looked up as dir_.path() / uid.
    PlantStore store{dir_.path()};
    // Keeps the questions in asked and leaves them open until answer() is called, which lets a
    // test change the desktop between question and answer.
    test::WaitingConfirm bubble;
    int indexSaves = 0;
    // Read through the held callback at the time of asking, so changes made after SetUp count.
    std::set<int64_t> heldPlants;
    std::unique_ptr<DesktopLight> light;
    std::unique_ptr<PlantRemoval> removal;
};

TEST_F(PlantRemovalTest, RemovingTheSelectedPlantSelectsTheFirstAndTellsTheGarden) {
    auto first = addPlant(1.0);
    auto second = addPlant(1.0);
    auto third = addPlant(1.0);
    // The last of three is selected, so the selection jumping to the first can be told from it
    // moving to the neighbour, which would be the second.
    desk.select(third->id);
    test::RecordingGarden& open = openGarden();

    const std::string out = logged([&] { removal->remove(*third); });
    EXPECT_FALSE(desk.contains(third));
    EXPECT_EQ(desk.selectedID(), first->id);
    EXPECT_EQ(indexSaves, 1);
    EXPECT_EQ(open.removed, std::vector<int64_t>{third->id});
    EXPECT_EQ(open.refreshes, 1);
    EXPECT_NE(out.find("pianta tolta dalla Scrivania: " + third->shownName()), std::string::npos) << out;
    // Only the desktop lets go of it: its folder stays.
    EXPECT_TRUE(fs::exists(dir_.path() / third->uid));

    // Another plant's removal keeps the selection where it was.
    removal->remove(*second);
    EXPECT_EQ(desk.selectedID(), first->id);
    removal->remove(*first);
    // With the last plant gone there is nothing to fall back on, so the selection is empty instead
    // of keeping a stale id.
    EXPECT_EQ(desk.selectedID(), std::nullopt);
    EXPECT_TRUE(desk.empty());
}

// The hold is checked twice, before the question is asked and again when the yes arrives, because
// the gardener may start work while the bubble is open.
TEST_F(PlantRemovalTest, APlantInTheGardenersHandsIsNotDeleted) {
    auto plant = addPlant(1.0);
    heldPlants.insert(plant->id);
    const std::string refused = logged([&] { removal->deletePlant(plant->id); });
    EXPECT_TRUE(bubble.asked.empty()) << "no question for a plant that may not go";
    EXPECT_NE(refused.find(plant->shownName() + ": il giardiniere ci sta lavorando"), std::string::npos)
        << refused;

    // Held while the question waited: the yes takes nothing away.
    heldPlants.clear();
    removal->deletePlant(plant->id);
    ASSERT_EQ(bubble.asked.size(), 1u);
    heldPlants.insert(plant->id);
    bubble.answer(true);
    // Folders are deleted through the queues, so the checks below mean something only once both
    // have run dry.
    drainBoth();
    EXPECT_TRUE(desk.contains(plant));
    EXPECT_TRUE(fs::exists(dir_.path() / plant->uid));

    heldPlants.clear();
    removal->deletePlant(plant->id);
    bubble.answer(true);
    EXPECT_FALSE(desk.contains(plant)) << "once the work is done the plant can go";
}

TEST_F(PlantRemovalTest, ARemovedPlantsWindowGoesAndComesBackAfresh) {
    auto plant = addPlant(1.0);
    scenes->modify(plant, {.passage = Passage::reset()}, nullptr);
    // The window comes with the scene, which a job prepares, so it exists only after settling.
    settle();
    ASSERT_TRUE(plant->shown.window);
    removal->remove(*plant);
    EXPECT_FALSE(plant->shown.window);
    EXPECT_TRUE(plant->shown.viewRect.isNull());
    // A job that was under way when the plant went does not bring its window back.
    scenes->modify(plant, {.passage = Passage::reset()}, nullptr);
    settle();
    EXPECT_FALSE(plant->shown.window);
}

TEST_F(PlantRemovalTest, AFolderGoesOnlyAfterTheWorkAndHistoryQueuedBeforeIt) {
    auto plant = addPlant(1.0);
    const fs::path folder = dir_.path() / plant->uid;
    std::promise<void> releaseWork;
    std::promise<void> releaseHistory;
    // Blocks each queue with a job that waits for its promise. share() turns the move-only future
    // into a copyable one, so that the closure can be copied too.
    work.async([held = releaseWork.get_future().share()] { held.wait(); });
    historyQueue().async([held = releaseHistory.get_future().share()] { held.wait(); });

    const std::string out = logged([&] {
        // The deletion lines up behind the blocked work job. Releasing work moves it behind the
        // blocked history job, where the folder must still exist; only releasing history lets it
        // through. Each promise is set before its queue is drained, since the drain would
        // otherwise wait forever.
        removal->deleteFolder(plant->uid, plant->history);
        releaseWork.set_value();
        work.drain();
        // The work queue has handed the deletion on, but the history queue still writes.
        EXPECT_TRUE(fs::exists(folder));
        releaseHistory.set_value();
        historyQueue().drain();
    });
    EXPECT_FALSE(fs::exists(folder));
    // The deletion also closes the history it was given.
    EXPECT_TRUE(plant->history->closed);
    EXPECT_NE(out.find("cartella " + plant->uid + " cancellata"), std::string::npos) << out;
}

TEST_F(PlantRemovalTest, ANameThatIsNoPlantIdDeletesNothing) {
    fs::create_directories(dir_.path() / "altra");
    // Joined to the store's path, "." and "altra/.." lead back to the store itself, ".." to its
    // parent, and "/" replaces the whole path with the root. Capitals and spaces are refused as
    // well, although they would stay inside the store.
    const char* names[] = {"", "..", ".", "../altra", "altra/..", "Maiuscola", "/", "a b"};
    for (const char* name : names) {
        const std::string out = logged([&] {
            removal->deleteFolder(name, nullptr);
            // Drained inside the capture, so a refusal logged from a queue is caught and a wrongly
            // queued deletion would have run before the folders are checked.
            drainBoth();
        });
        EXPECT_NE(out.find("non cancellata"), std::string::npos) << name << out;
        EXPECT_TRUE(fs::exists(dir_.path() / "altra")) << name;
        EXPECT_TRUE(fs::exists(dir_.path())) << name;
    }
}

TEST_F(PlantRemovalTest, DeletingAsksWithTheDayAndThePotAndOnlyAYesDeletes) {
    struct Case {
        const char* name;
        int64_t days;
        bool potless;
        const char* detail;
    };
    // The day shown is half the stored count, rounded down: 24 and 25 both give day 12. A plant
    // without a pot gets a text that leaves the pot out.
    const Case cases[] = {
        {"in its pot", 24, false,
         "La pianta (giorno 12), il suo vaso e la sua storia spariscono per sempre: non si potrà annullare."},
        {"out of its pot, odd days", 25, true,
         "La pianta (giorno 12) e la sua storia spariscono per sempre: non si potrà annullare."},
    };
    for (const Case& c : cases) {
        auto plant = addPlant(1.0);
        PlantInfo info;
        info.days = c.days;
        info.potless = c.potless;
        plant->setInfo(info);
        // The previous case's question was never answered, so it is dropped to leave just this
        // plant's.
        bubble.asked.clear();
        removal->deletePlant(plant->id);
        ASSERT_EQ(bubble.asked.size(), 1u) << c.name;
        const ConfirmQuestion& question = bubble.asked.front();
        EXPECT_EQ(question.title, "Eliminare " + plant->shownName() + "?") << c.name;
        EXPECT_EQ(question.detail, c.detail) << c.name;
        EXPECT_EQ(question.ok, "Elimina") << c.name;
        EXPECT_EQ(question.cancel, "Annulla") << c.name;
        EXPECT_EQ(question.near, QPoint(70, 80)) << c.name;
    }

    // No leaves everything as it was.
    auto kept = desk.plants().back();
    bubble.answer(false);
    drainBoth();
    EXPECT_TRUE(desk.contains(kept));
    EXPECT_TRUE(fs::exists(dir_.path() / kept->uid));
    EXPECT_EQ(indexSaves, 0);

    // Yes removes the plant and deletes its folder.
    removal->deletePlant(kept->id);
    bubble.answer(true);
    // The desktop lets go of the plant as soon as the yes arrives; the folder follows after the
    // queues.
    EXPECT_FALSE(desk.contains(kept));
    drainBoth();
    EXPECT_FALSE(fs::exists(dir_.path() / kept->uid));
}

TEST_F(PlantRemovalTest, APlantGoneBeforeTheAnswerIsNotTouched) {
    // An id that is not on the desktop is passed over without a question or a log line.
    EXPECT_TRUE(logged([&] { removal->deletePlant(42); }).empty());
    EXPECT_TRUE(bubble.asked.empty());

    auto plant = addPlant(1.0);
    removal->deletePlant(plant->id);
    removal->remove(*plant);
    // Taken after remove(), which saves the index itself, so a further save would come from the
    // late yes. The folder stays too, since remove() alone never deletes it.
    const int saves = indexSaves;
    bubble.answer(true);
    drainBoth();
    EXPECT_EQ(indexSaves, saves);
    EXPECT_TRUE(fs::exists(dir_.path() / plant->uid));
}

}  // namespace
}  // namespace verdany
