/*
 * Checks when a plant's history writes a record, what it keeps of the last one, and how a record
 * asked for on the main thread reaches the disk. The first group calls append directly on a
 * temporary folder and reads the result back through HistoryReader. The second goes through
 * recordHistory, which copies the model on the work queue and writes on the history queue, so its
 * cases drain the two in that order. The skip test rests on the last record kept in memory: a new
 * one is compared with it by model text and pot.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "desktop/history_queue.h"
#include "desktop/plant_fixtures.h"
#include "platform/serial_queue.h"
#include "store/history_delta.h"
#include "store/history_reader.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

using test::broadleaf;
using test::historyFiles;

class PlantHistoryTest : public ::testing::Test {
protected:
    // The last component is the plant's id, which the log lines show. The folder is not created
    // here: the first append makes it, and the failure cases put a plain file in its place.
    std::filesystem::path folder() const { return dir_ / "abcdefghjk"; }
    verdany::test::TempDir dir_;
};

TEST_F(PlantHistoryTest, ARecordThatRepeatsTheLastOneIsSkipped) {
    struct Step {
        HistoryKind kind;
        int64_t cycle;
        const char* pot;
        bool written;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    // A record with the same model and pot as the last is skipped, with one exception: a cycle
    // after a save is written even when nothing changed. The reverse, a save after a cycle, is
    // skipped.
    const Row rows[] = {
        {"an unchanged cycle",
         {{HistoryKind::cycle, 3, "medio", true}, {HistoryKind::cycle, 3, "medio", false}}},
        {"a changed model", {{HistoryKind::cycle, 3, "medio", true}, {HistoryKind::cycle, 4, "medio", true}}},
        {"another pot", {{HistoryKind::cycle, 3, "medio", true}, {HistoryKind::cycle, 3, "grande", true}}},
        {"a cycle after a save",
         {{HistoryKind::saved, 3, "medio", true}, {HistoryKind::cycle, 3, "medio", true}}},
        {"a save after a cycle",
         {{HistoryKind::cycle, 3, "medio", true}, {HistoryKind::saved, 3, "medio", false}}},
        {"a save after a save",
         {{HistoryKind::saved, 3, "medio", true}, {HistoryKind::saved, 3, "medio", false}}},
        {"a cut after a start",
         {{HistoryKind::start, 0, "medio", true}, {HistoryKind::beforeCut, 0, "medio", false}}},
    };
    for (const Row& row : rows) {
        // Each row needs an empty folder and a new history, or its first step would be compared
        // with the last record of the row before.
        std::filesystem::remove_all(folder());
        PlantHistory history(folder());
        GrowthModel model = broadleaf();
        for (const Step& step : row.steps) {
            model.cycle = step.cycle;
            PlantHistory::Appended appended = history.append(step.kind, model, step.pot, std::nullopt);
            EXPECT_EQ(appended.written.has_value(), step.written) << row.name;
            EXPECT_FALSE(appended.failed) << row.name;
        }
    }
}

TEST_F(PlantHistoryTest, TheSkipTestComparesTheModelTextAndThePot) {
    PlantHistory history(folder());
    GrowthModel model = broadleaf();
    ASSERT_TRUE(history.append(HistoryKind::start, model, "medio", std::nullopt).written);
    ASSERT_TRUE(history.last);
    EXPECT_EQ(history.last->model->encodedText(), model.encode().dump());
    EXPECT_EQ(history.last->pot, "medio");
    EXPECT_EQ(history.lastKind, HistoryKind::start);
    // The kept model shares the recorded model's nodes until that writes them.
    EXPECT_TRUE(NodeList::sameChunk(history.last->model->nodes, model.nodes, 0));

    struct Row {
        const char* name;
        std::function<void(GrowthModel&)> change;
        const char* pot;
        bool repeats;
    };
    // The comparison uses the full model text, not the rounded values of the files, so 1e-12 on a
    // width makes a new record. A negative zero counts as a change in paceCredit but not in
    // viewAngle, where the encoded text stays the same.
    const Row rows[] = {
        {"the same model", [](GrowthModel&) {}, "medio", true},
        {"another pot", [](GrowthModel&) {}, "grande", false},
        {"a real changed below the rounding of the history",
         [](GrowthModel& m) { m.nodes[0].width += 1e-12; }, "medio", false},
        {"a zero of the other sign", [](GrowthModel& m) { m.paceCredit = -m.paceCredit; }, "medio", false},
        {"a zero view angle of the other sign", [](GrowthModel& m) { m.viewAngle = -0.0; }, "medio", true},
        {"an event more",
         [](GrowthModel& m) {
             m.record({1, EventKind::water(), std::nullopt, 0.5});
         },
         "medio", false},
    };
    for (const Row& row : rows) {
        // A fresh copy for each row keeps the changes from adding up; the recorded model itself
        // stays as it was.
        GrowthModel changed = GrowthModel::copying(model);
        row.change(changed);
        EXPECT_EQ(history.repeats(changed, row.pot), row.repeats) << row.name;
        // Ties the answer to its definition: whatever shortcut repeats takes, it must agree with
        // comparing the encoded texts and the pots.
        EXPECT_EQ(history.repeats(changed, row.pot),
                  changed.encodedText() == model.encodedText() && std::string(row.pot) == "medio")
            << row.name;
    }
    // The recorded model written after the record leaves the kept one as it was.
    const std::string kept = history.last->model->encodedText();
    // The two models still share node chunks, so this write has to give the recorded model a chunk
    // of its own instead of changing the kept one.
    model.nodes[0].width += 1;
    EXPECT_EQ(history.last->model->encodedText(), kept);
    EXPECT_FALSE(history.repeats(model, "medio"));

    // What was written is the model itself, read back through the store.
    HistoryReader reader(folder());
    ASSERT_EQ(reader.files().size(), 1u);
    HistoryRecord record = reader.read(0);
    EXPECT_EQ(record.kind, "inizio");
    EXPECT_EQ(record.pot, "medio");
    EXPECT_EQ(record.model.encode(), HistoryReader::record(reader.tree(0)).model.encode());
}

// The last record and the writer's base are the model handed over, one copy for both; a repeat of it
// keeps the first.
TEST_F(PlantHistoryTest, TheLastRecordKeepsTheModelHandedOver) {
    PlantHistory history(folder());
    auto model = std::make_shared<const GrowthModel>(broadleaf());
    ASSERT_TRUE(history.append(HistoryKind::start, model, "medio", std::nullopt).written);
    ASSERT_TRUE(history.last);
    EXPECT_EQ(history.last->model, model);
    // Three owners: the local pointer, the last record and the writer's base. A further one would
    // mean a forgotten holder, a missing one a second copy of the model.
    EXPECT_EQ(model.use_count(), 3);

    auto repeat = std::make_shared<const GrowthModel>(GrowthModel::copying(*model));
    EXPECT_FALSE(history.append(HistoryKind::cycle, repeat, "medio", std::nullopt).written);
    EXPECT_EQ(history.last->model, model);
    // Only the local pointer is left, so a skipped record holds on to nothing.
    EXPECT_EQ(repeat.use_count(), 1);

    GrowthModel grown = GrowthModel::copying(*model);
    grown.cycle = 1;
    grown.nodes[0].width += 1;
    auto next = std::make_shared<const GrowthModel>(GrowthModel::copying(grown));
    const auto appended = history.append(HistoryKind::cycle, next, "medio", std::nullopt);
    ASSERT_TRUE(appended.written);
    EXPECT_TRUE(appended.written->delta);
    // Both the last record and the writer's base have moved on to the new model, which frees the
    // old one of all but the local pointer.
    EXPECT_EQ(model.use_count(), 1);
    // The delta was written against the kept model: it reads back as the grown one.
    EXPECT_EQ(HistoryReader(folder()).tree(1)["model"], HistoryDelta::rounded(grown.encode()));
}

TEST_F(PlantHistoryTest, AClosedHistoryWritesNothing) {
    PlantHistory history(folder());
    history.closed = true;
    // A first record has nothing to repeat, so only the closed flag can be what stops it.
    EXPECT_FALSE(history.append(HistoryKind::start, broadleaf(), "medio", std::nullopt).written);
    EXPECT_FALSE(std::filesystem::exists(HistoryFile::currentURL(folder())));
    EXPECT_EQ(historyFiles(folder()), 0u);
}

TEST_F(PlantHistoryTest, AFailedWriteIsLoggedAndTheSameStateIsTriedAgain) {
    // A plain file where the folder should be makes each write below it fail with not_a_directory
    // until the file is removed.
    std::ofstream(folder()) << "un file al posto della cartella";
    PlantHistory history(folder());
    GrowthModel model = broadleaf();
    ::testing::internal::CaptureStdout();
    PlantHistory::Appended appended = history.append(HistoryKind::cycle, model, "medio", std::nullopt);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(appended.failed);
    EXPECT_FALSE(appended.written);
    EXPECT_NE(out.find(" storia non scritta (abcdefghjk, ciclo): "), std::string::npos) << out;
    EXPECT_EQ(appended.error, std::errc::not_a_directory);
    // The failed state must not become the last record, or the retry would be skipped as a repeat
    // and the state lost.
    EXPECT_FALSE(history.last);

    // The failures that follow are only counted, and the first write after them says how many.
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(history.append(HistoryKind::cycle, model, "medio", std::nullopt).failed);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    std::filesystem::remove(folder());
    ::testing::internal::CaptureStdout();
    appended = history.append(HistoryKind::cycle, model, "medio", std::nullopt);
    const std::string back = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(appended.written);
    EXPECT_TRUE(appended.recovered);
    // The count includes the failure that was logged: 1 + 3 = 4.
    EXPECT_NE(back.find(" storia di nuovo scritta (abcdefghjk, ciclo) dopo 4 scritture non riuscite"),
              std::string::npos)
        << back;
    EXPECT_EQ(historyFiles(folder()), 1u);
    EXPECT_FALSE(history.append(HistoryKind::cycle, model, "medio", std::nullopt).recovered);
}

class RecordHistoryTest : public PlantHistoryTest {
protected:
    // Results handed back to the main thread arrive as Qt events, which need an application
    // object.
    void SetUp() override { verdany::test::qtApp(); }
    SerialQueue work_{"verdany.modello.prova"};
};

TEST_F(RecordHistoryTest, TheCopyIsTakenOnTheWorkQueueAfterTheJobsBeforeIt) {
    auto plant = test::plantIn(folder());
    // A growth step still running when the main thread asks for a record.
    work_.async([plant] {
        // The pause keeps the step running while the record is asked for. A copy taken at the call
        // would miss cycle 42.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        plant->growth.model.cycle = 42;
    });
    std::optional<HistoryWriter::Written> seen;
    ::testing::internal::CaptureStdout();
    recordHistory(work_, plant, HistoryKind::cycle, std::nullopt,
                  [&](const HistoryWriter::Written& written) { seen = written; });
    // The work queue comes first because its job is what puts the record on the history queue; the
    // other way round, the history queue could be drained while still empty.
    work_.drain();
    historyQueue().drain();
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->seq, 1);
    EXPECT_FALSE(seen->delta);
    // Records are numbered from 1 but read by index from 0, so the first one is read(0).
    EXPECT_EQ(HistoryReader(folder()).read(0).cycle, 42);
    EXPECT_NE(out.find(" storia abcdefghjk: ciclo 1 (ciclo 42), completo "), std::string::npos) << out;
    EXPECT_NE(out.find(" KB in "), std::string::npos) << out;
}

TEST_F(RecordHistoryTest, ASkippedRecordLogsNothingAndCallsNoCompletion) {
    auto plant = test::plantIn(folder());
    int calls = 0;
    auto count = [&](const HistoryWriter::Written&) { ++calls; };
    recordHistory(work_, plant, HistoryKind::cycle, std::nullopt, count);
    work_.drain();
    historyQueue().drain();
    ::testing::internal::CaptureStdout();
    recordHistory(work_, plant, HistoryKind::cycle, std::nullopt, count);
    // Makes the request from the work queue itself. The queue is serial, so this also waits for
    // the request made just before, and no separate drain is needed.
    work_.sync([&] { recordHistory(work_, plant, HistoryKind::saved, std::nullopt, count); });
    historyQueue().drain();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(calls, 1);
}

TEST_F(RecordHistoryTest, AFailedRecordMarksThePlantUnsaved) {
    auto plant = test::plantIn(folder());
    // Cleared first, so that only the failed write can set it.
    plant->unsaved = false;
    std::filesystem::remove_all(folder());
    std::ofstream(folder()) << "un file al posto della cartella";
    ::testing::internal::CaptureStdout();
    recordHistory(work_, plant, HistoryKind::saved);
    work_.drain();
    historyQueue().drain();
    ::testing::internal::GetCapturedStdout();
    // The mark is set by an event on the main thread after the write has failed, so the case runs
    // events until it appears instead of reading it at once.
    EXPECT_TRUE(verdany::test::processEventsUntil([&] { return plant->unsaved; }));
}

}  // namespace
}  // namespace verdany
