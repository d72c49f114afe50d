/*
 * Runs the gardener's timed work on a dead plant without waiting in real time. Jobs handed to
 * `later` collect in `waiting`, and `advanceTo` runs them in time order while moving the clock
 * `elapsed`. The confirm bubble answers at once, so a call to `callGardener` has its answer before
 * it returns. The tests then read the log, the plant's model, `busy` and the count of saves to see
 * which steps took place.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/confirm_bubble.h"
#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "palette/gardener.h"

namespace verdany {
namespace {

class AnsweringConfirm : public ConfirmBubble {
public:
    void ask(const ConfirmQuestion& question, std::function<void(bool)> answer) override {
        questions.push_back(question);
        // Answers inside `ask`, after the question is recorded. A test that wants a no must
        // therefore set `yes` before it calls the gardener.
        answer(yes);
    }
    std::vector<ConfirmQuestion> questions;
    bool yes = true;
};

// The gardener over desktop life, with the main thread's delayed jobs on a clock of the test's own.
class GardenerTest : public test::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The callbacks capture the fixture and read its fields when they are called, so a test
        // can change `gardening` after the gardener is built.
        gardener = std::make_unique<Gardener>(
            Gardener::Services{.desk = desk,
                               .scenes = *scenes,
                               .work = work,
                               .confirm = confirm,
                               .gardening = [this] { return gardening; },
                               .forgetUndo = [this](int64_t id) { forgotten.push_back(id); },
                               .later =
                                   [this](double seconds, std::function<void()> job) {
                                       // Stores an absolute due time. A job that schedules another
                                       // counts from its own moment, because `advanceTo` sets
                                       // `elapsed` before running it.
                                       waiting.push_back({elapsed + seconds, std::move(job)});
                                   },
                               .saveAll = [this] { ++saves; }});
    }

    void TearDown() override {
        // Pending work and the history queue finish while the gardener still exists, and the
        // gardener goes before the desktop fixture it was built over. Jobs still in `waiting` are
        // dropped without running.
        settle();
        historyQueue().drain();
        gardener.reset();
        DesktopTest::TearDown();
    }

    std::shared_ptr<Plant> deadPlant(bool broken = false) {
        auto plant = addPlant(1.0);
        // The plant's state is set in two places: the growth model and the info. `info` is a local
        // copy, so the change counts only once `setInfo` hands it back.
        plant->growth.model.dead = true;
        plant->growth.model.potBroken = broken;
        PlantInfo info = plant->info();
        info.dead = true;
        info.potBroken = broken;
        plant->setInfo(info);
        return plant;
    }

    // Runs, in time order, every delayed job due by `seconds` after the start.
    void advanceTo(double seconds) {
        while (true) {
            // Searches again on each round, since the job just run may have added another. Of two
            // jobs due at the same time, the one added first runs first.
            auto next = std::min_element(waiting.begin(), waiting.end(),
                                         [](const Delayed& a, const Delayed& b) { return a.at < b.at; });
            // The limit is inclusive: a job due at 0.6 runs in `advanceTo(0.6)`.
            if (next == waiting.end() || next->at > seconds) break;
            // Taken out of the list before it runs: the job may append to `waiting`, which can
            // move the elements and leave `next` dangling.
            Delayed due = std::move(*next);
            waiting.erase(next);
            elapsed = due.at;
            due.job();
            // Lets work started by this job finish before the next one runs, so steps don't
            // overlap.
            settle();
        }
        // The clock ends at the requested time even when no job was due. Times count from the
        // start, so calls in one test must not go backwards.
        elapsed = seconds;
    }

    struct Delayed {
        double at = 0;
        std::function<void()> job;
    };
    std::vector<Delayed> waiting;
    double elapsed = 0;
    AnsweringConfirm confirm;
    bool gardening = true;
    std::vector<int64_t> forgotten;
    int saves = 0;
    std::unique_ptr<Gardener> gardener;
};

TEST_F(GardenerTest, TheWorkRunsItsStepsAtTheirTimes) {
    auto plant = deadPlant();
    const std::string start = logged([&] { gardener->callGardener(plant->id); });
    ASSERT_EQ(confirm.questions.size(), 1u);
    EXPECT_EQ(confirm.questions[0].ok, "Chiama");
    EXPECT_NE(start.find(plant->shownName() + ": giardiniere al lavoro"), std::string::npos) << start;
    EXPECT_TRUE(gardener->busy(plant->id));
    EXPECT_EQ(forgotten, std::vector<int64_t>{plant->id}) << "the undo stack forgets the plant";

    // A second call while it works offers nothing.
    gardener->callGardener(plant->id);
    EXPECT_EQ(confirm.questions.size(), 1u);

    // The times are totals, not delays: 0.5, 0.6, 3.3 and 5 seconds from the call.
    const std::string pruning = logged([&] { advanceTo(0.5); });
    EXPECT_EQ(pruning.find("rami tolti"), std::string::npos) << "nothing before 0.6 s";
    const std::string pruned = logged([&] { advanceTo(0.6); });
    EXPECT_NE(pruned.find("giardiniere: rami tolti"), std::string::npos) << pruned;
    EXPECT_FALSE(plant->growth.model.dead) << "the pruning revives the plant";
    const std::string shot = logged([&] { advanceTo(3.3); });
    EXPECT_NE(shot.find("giardiniere: getto dal ceppo"), std::string::npos) << shot;
    EXPECT_TRUE(gardener->busy(plant->id));
    // Nothing is saved between the steps; the single save comes with the end of the work.
    EXPECT_EQ(saves, 0);
    advanceTo(5);
    EXPECT_FALSE(gardener->busy(plant->id));
    EXPECT_EQ(saves, 1);
}

TEST_F(GardenerTest, APlantTakenAwayMidworkIsNotEditedAgain) {
    auto plant = deadPlant();
    gardener->callGardener(plant->id);
    advanceTo(0.6);
    // The plant leaves the desktop between the pruning and the shoot.
    desk.remove(*plant);
    // The shared pointer keeps the removed plant alive, so its id can still be asked about. The
    // later step finds it gone from the desk and logs that in place of the shoot.
    const std::string rest = logged([&] { advanceTo(5); });
    EXPECT_EQ(rest.find("getto dal ceppo"), std::string::npos) << rest;
    EXPECT_NE(rest.find("non è più sulla Scrivania (getto)"), std::string::npos) << rest;
    EXPECT_FALSE(gardener->busy(plant->id)) << "the work still ends";
    EXPECT_EQ(saves, 1);
}

TEST_F(GardenerTest, APlantGoneBeforeThePruningIsLeftAlone) {
    auto plant = deadPlant();
    gardener->callGardener(plant->id);
    desk.remove(*plant);
    const std::string rest = logged([&] { advanceTo(5); });
    EXPECT_NE(rest.find("non è più sulla Scrivania (potatura)"), std::string::npos) << rest;
    EXPECT_EQ(rest.find("rami tolti"), std::string::npos) << rest;
    // Still dead, because the revival belongs to the pruning step, which was skipped.
    EXPECT_TRUE(plant->growth.model.dead) << "the model of a plant that left is not touched";
}

TEST_F(GardenerTest, OnlyADeadPlantInAWholePotWhileGardeningIsRevived) {
    auto broken = deadPlant(true);
    const std::string explained = logged([&] { gardener->callGardener(broken->id); });
    EXPECT_NE(explained.find(": giardiniere chiamato, ma il vaso è rotto"), std::string::npos) << explained;
    // The count of questions adds up over the whole test: 1 after the broken pot, still 1 after
    // the two refused calls, then 2.
    ASSERT_EQ(confirm.questions.size(), 1u);
    EXPECT_EQ(confirm.questions[0].ok, "Va bene");
    EXPECT_FALSE(gardener->busy(broken->id));
    // The bubble was answered yes, yet no job was queued: for a broken pot the question only
    // explains.
    EXPECT_TRUE(waiting.empty());

    auto living = addPlant(1.0);
    gardener->callGardener(living->id);
    EXPECT_EQ(confirm.questions.size(), 1u) << "a living plant gets no call";

    auto dead = deadPlant();
    gardening = false;
    gardener->callGardener(dead->id);
    EXPECT_EQ(confirm.questions.size(), 1u) << "only from the garden";

    gardening = true;
    confirm.yes = false;
    gardener->callGardener(dead->id);
    EXPECT_EQ(confirm.questions.size(), 2u);
    EXPECT_FALSE(gardener->busy(dead->id)) << "a no leaves the plant as it was";
}

}  // namespace
}  // namespace verdany
