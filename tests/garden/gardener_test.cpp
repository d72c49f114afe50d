/*
 * Tests the gardener's work on dead plants: the question, the pruning, the new shoot and the
 * saving at the end. The fixture hands the gardener callbacks that record rings, falling pieces,
 * saves and forgotten plants, and a delay callback that queues jobs instead of waiting. A test
 * calls the gardener and then moves the clock with advanceTo, which runs the due jobs and settles
 * the edits they start. What happened is read from the records, the log and the plant's model.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "desktop/confirm_bubble.h"
#include "desktop/confirm_fakes.h"
#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "garden/gardener.h"
#include "garden/plant_cutter.h"
#include "garden/undo_stack.h"

namespace verdany {
namespace {

// The gardener over desktop life, with the main thread's delayed jobs on a clock of the test's own.
class GardenerTest : public test::DesktopTest {
protected:
    // The base fixture is set up first because the services use its scenes, and the cutter is made
    // before the gardener that is given it. Questions are answered yes unless a test changes
    // answerWith.
    void SetUp() override {
        DesktopTest::SetUp();
        confirm.answerWith = true;
        cutter = std::make_unique<PlantCutter>(PlantCutter::Services{
            .scenes = *scenes, .jobs = jobs, .work = work, .stack = stack, .clock = clock()});
        gardener = std::make_unique<Gardener>(
            Gardener::Services{.desk = desk,
                               .scenes = *scenes,
                               .work = work,
                               .confirm = confirm,
                               .cutter = *cutter,
                               .gardening = [this] { return gardening; },
                               .forgetUndo = [this](int64_t id) { forgotten.push_back(id); },
                               .later =
                                   [this](double seconds, std::function<void()> job) {
                                       // The due time is kept as a time on the test's clock, not
                                       // as a delay. A job queued by another job counts from that
                                       // job's due time, since advanceTo sets elapsed before
                                       // running it.
                                       waiting.push_back({elapsed + seconds, std::move(job)});
                                   },
                               .saveAll = [this] { ++saves; },
                               .ring =
                                   [this](Point around, double radius, double) {
                                       rings.push_back({around, radius});
                                   },
                               .drop = [this](const FallingPieceData& piece) { dropped.push_back(piece); },
                               .hideBubble = [this] { ++bubblesHidden; }});
    }

    // Edits and history writes finish while the gardener and the cutter still exist. The gardener
    // goes before the cutter, which it was given to work with.
    void TearDown() override {
        settle();
        historyQueue().drain();
        gardener.reset();
        cutter.reset();
        DesktopTest::TearDown();
    }

    // Death and the broken pot are set both in the model and in the plant's info, so code that
    // reads either one sees the same plant. The info is a copy and has to be set back.
    std::shared_ptr<Plant> deadPlant(bool broken = false) {
        auto plant = addPlant(1.0);
        plant->growth.model.dead = true;
        plant->growth.model.potBroken = broken;
        PlantInfo info = plant->info();
        info.dead = true;
        info.potBroken = broken;
        plant->setInfo(info);
        return plant;
    }

    // A dead plant grown some cycles, with `twigs` more side shoots on its first trunk internode, all of
    // which the gardener cuts off.
    std::shared_ptr<Plant> deadBushyPlant(int twigs) {
        auto plant = addPlant(1.0);
        GrowthModel& model = plant->growth.model;
        for (int i = 0; i < 24; ++i) model.step(plant->growth.light);
        for (int i = 0; i < twigs; ++i) {
            const Point from = model.nodes[0].pos;
            // The twigs fan out from 0.3 over 2.5 radians, so 70 of them stand about 0.036 radians
            // apart and no two share a direction.
            const double angle = 0.3 + 2.5 * i / twigs;
            model.nodes.push_back(Node{.id = model.nextID++,
                                       .parent = 0,
                                       .start = from,
                                       .pos = {from.x + 6 * std::cos(angle), from.y + 6 * std::sin(angle)},
                                       .dir = angle,
                                       .order = 1,
                                       .born = model.cycle,
                                       .width = 0.8});
            // The link has to go both ways: the new node names node 0 as its parent, and node 0
            // lists the new node by its index. That index is the size minus one, as the node was
            // just appended.
            model.nodes[0].laterals.push_back(std::ssize(model.nodes) - 1);
        }
        // The shown model is copied with the twigs in it, before the model is marked dead.
        test::shownOf(*plant).view = ShownModel::asDrawn(GrowthModel::copying(model));
        model.dead = true;
        PlantInfo info = plant->info();
        info.dead = true;
        plant->setInfo(info);
        return plant;
    }

    // Runs, in time order, every delayed job due by `seconds` after the start.
    void advanceTo(double seconds) {
        while (true) {
            auto next = std::min_element(waiting.begin(), waiting.end(),
                                         [](const Delayed& a, const Delayed& b) { return a.at < b.at; });
            if (next == waiting.end() || next->at > seconds) break;
            // The job is moved out and erased before it runs, because it may queue another job,
            // and growing the vector would invalidate the iterator.
            Delayed due = std::move(*next);
            waiting.erase(next);
            elapsed = due.at;
            due.job();
            // Edits started by this job finish before the next due job runs, so the steps meet the
            // plant in the order of their times.
            settle();
        }
        // The clock ends at the asked time even when no job was due, so later delays count from
        // there.
        elapsed = seconds;
    }

    struct Delayed {
        double at = 0;
        std::function<void()> job;
    };
    std::vector<Delayed> waiting;
    double elapsed = 0;
    test::AnsweringConfirm confirm;
    bool gardening = true;
    std::vector<int64_t> forgotten;
    int saves = 0;
    struct Ring {
        Point around;
        double radius = 0;
    };
    std::vector<Ring> rings;
    std::vector<FallingPieceData> dropped;
    int bubblesHidden = 0;
    // The cutter works on this stack. The gardener's request to forget a plant goes to the
    // forgotten list instead, where a test can read it.
    UndoStack stack;
    std::unique_ptr<PlantCutter> cutter;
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

    // A job due exactly at the asked time runs, so stopping at 0.5 and then at 0.6 pins the
    // pruning between the two.
    const std::string pruning = logged([&] { advanceTo(0.5); });
    EXPECT_EQ(pruning.find("rami tolti"), std::string::npos) << "nothing before 0.6 s";
    const std::string pruned = logged([&] { advanceTo(0.6); });
    EXPECT_NE(pruned.find("giardiniere: rami tolti"), std::string::npos) << pruned;
    EXPECT_FALSE(plant->growth.model.dead) << "the pruning revives the plant";
    const std::string shot = logged([&] { advanceTo(3.3); });
    EXPECT_NE(shot.find("giardiniere: getto dal ceppo"), std::string::npos) << shot;
    EXPECT_TRUE(gardener->busy(plant->id));
    EXPECT_EQ(saves, 0);
    advanceTo(5);
    EXPECT_FALSE(gardener->busy(plant->id));
    EXPECT_EQ(saves, 1);
}

// The radius is three quarters of the pot's width but at least 60. A pot 80 wide is where the two
// meet, 80 * 0.75 = 60, and one 100 wide gives 75.
TEST_F(GardenerTest, TheRingTurnsAtLeastSixtyPointsOutRoundThePot) {
    const struct {
        const char* name;
        double potWidth;
        double radius;
    } cases[] = {
        {"a small pot", 40, 60},
        {"a pot 60 wide", 60, 60},
        {"a pot 80 wide", 80, 60},
        {"a pot 100 wide", 100, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plant = deadPlant();
        PotKind pot = PotKind::standard();
        pot.width = c.potWidth;
        plant->setPot(pot);
        rings.clear();
        // This skips the question, and the ring is there at once, without moving the clock.
        gardener->runGardener(plant);
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_DOUBLE_EQ(rings[0].radius, c.radius);
        EXPECT_EQ(rings[0].around, (Point{plant->shown.base.x, plant->shown.base.y + 37.8}));
    }
}

TEST_F(GardenerTest, APruningOfManyCutsShowsOnlyTheFirst64PiecesButMakesEveryCut) {
    auto plant = deadBushyPlant(70);
    const GrowthModel& model = plant->growth.model;
    ASSERT_GT(model.gardenerCuts(GrowthModel::stumpLength).size(), 64u);
    // The twig indices are copied before the pruning, which may change the laterals. The model is
    // held by reference, so the later checks see the pruned nodes.
    std::vector<int64_t> twigs;
    for (int64_t i : model.nodes[0].laterals) twigs.push_back(i);
    gardener->callGardener(plant->id);
    EXPECT_EQ(bubblesHidden, 1) << "calling the gardener hides the bubble";
    const std::string pruned = logged([&] { advanceTo(Gardener::pruneAt); });

    ASSERT_EQ(dropped.size(), 64u);
    for (size_t k = 0; k < dropped.size(); ++k) EXPECT_EQ(dropped[k].id, 1 + static_cast<int64_t>(k));
    // The shown pieces took ids 1 to 64 from a fresh cutter, so the next free id is 65 although
    // more cuts than that were made.
    EXPECT_EQ(cutter->nextPieceID(), 65) << "the pruning takes one block of ids";
    for (int64_t i : twigs) EXPECT_TRUE(model.nodes[static_cast<size_t>(i)].removed) << "twig " << i;
    EXPECT_FALSE(model.dead);
    EXPECT_NE(pruned.find(plant->shownName() + ": giardiniere, tolti "), std::string::npos) << pruned;
    EXPECT_NE(pruned.find(" nodi in 64 pezzi"), std::string::npos) << pruned;

    // Gardening ended before a pruning's pieces came: the wood goes, but nothing falls.
    auto other = deadBushyPlant(3);
    gardener->callGardener(other->id);
    gardening = false;
    dropped.clear();
    // The clock already stands at the first pruning, so this one is due a whole pruning delay
    // later: at 1.2 s when the delay is 0.6. The extra second reaches it. The gardening flag is
    // read through the callback, so turning it off after the call still counts.
    advanceTo(Gardener::pruneAt + 1);
    EXPECT_TRUE(dropped.empty());
    EXPECT_FALSE(other->growth.model.dead);
}

TEST_F(GardenerTest, APlantTakenAwayMidworkIsNotEditedAgain) {
    auto plant = deadPlant();
    gardener->callGardener(plant->id);
    advanceTo(0.6);
    // The plant leaves the desktop between the pruning and the shoot.
    desk.remove(*plant);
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
    EXPECT_TRUE(plant->growth.model.dead) << "the model of a plant that left is not touched";
}

TEST_F(GardenerTest, OnlyADeadPlantInAWholePotWhileGardeningIsRevived) {
    auto broken = deadPlant(true);
    const std::string before = broken->growth.model.encodedText();
    const std::string explained = logged([&] { gardener->callGardener(broken->id); });
    EXPECT_NE(explained.find(": giardiniere chiamato, ma il vaso è rotto"), std::string::npos) << explained;
    ASSERT_EQ(confirm.questions.size(), 1u);
    EXPECT_EQ(confirm.questions[0].ok, "Va bene");
    EXPECT_FALSE(confirm.questions[0].cancel) << "an explanation has no cancel button";
    EXPECT_FALSE(gardener->busy(broken->id));
    EXPECT_TRUE(waiting.empty());
    EXPECT_TRUE(forgotten.empty()) << "the undo stack keeps the plant";
    EXPECT_TRUE(rings.empty());
    // Any edit the call had started would be finished here, so the text comparison after it can be
    // trusted to show no change.
    settle();
    EXPECT_EQ(broken->growth.model.encodedText(), before);

    auto living = addPlant(1.0);
    gardener->callGardener(living->id);
    EXPECT_EQ(confirm.questions.size(), 1u) << "a living plant gets no call";

    auto dead = deadPlant();
    gardening = false;
    gardener->callGardener(dead->id);
    EXPECT_EQ(confirm.questions.size(), 1u) << "only from the garden";

    gardening = true;
    // The same plant that was refused outside the garden now gets its question, which raises the
    // count to two. Without the yes, the work does not begin.
    confirm.answerWith = false;
    gardener->callGardener(dead->id);
    EXPECT_EQ(confirm.questions.size(), 2u);
    EXPECT_FALSE(gardener->busy(dead->id)) << "a no leaves the plant as it was";
}

}  // namespace
}  // namespace verdany
