// The settings panel's log export: its stages in order, the main thread free while the queues drain,
// the archive shown in the file manager, and a failure told in a bubble.

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include "app/log_export.h"
#include "app/log_file.h"
#include "base/log.h"
#include "panels/guide_bubble.h"
#include "panels/panel_stage.h"
#include "panels/rich_label.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// The exporter gets hooks that write down what it asked for, so a test can compare the order of
// the stages and see what was revealed or logged.
class LogExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](const std::string& line) { lines.push_back(line); });
        fs::create_directories(dir / "store");
        std::ofstream(dir / "store" / "indice.json") << "{}";
        logFile.write("una riga del registro\n");
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to be taken off before the fixture is
        // destroyed.
        setLogSink({});
        std::error_code ignored;
        // Removes whatever stands at the Downloads path, a folder or the plain file of the second
        // test, and the error code keeps a missing path from throwing. The path is the one Qt
        // reports, so the test program must run with a home folder of its own.
        fs::remove_all(downloads, ignored);
    }

    // The comma expression calls qtApp() for its effect and yields true. Members are built in the
    // order of declaration, so this one stands first to have the application ready for those
    // below.
    bool appMade = (test::qtApp(), true);
    test::TempDir dir;
    fs::path downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString();
    SerialQueue work{"test.lavoro"};
    SerialQueue history{"test.storia"};
    LogFile logFile{dir / "logs", "/nessuna"};
    PanelStage stage;
    // Read through the hook at the moment of the export, so a test can still set it after the
    // exporter has been built.
    bool gardening = false;
    std::vector<std::string> steps;
    std::vector<fs::path> revealed;
    std::vector<std::string> lines;
    // Declared last, so that the queues, the log and the stage exist before the exporter and are
    // destroyed after it.
    LogExport exporter{{.work = work,
                        .history = history,
                        .log = logFile,
                        .stage = &stage,
                        .store = dir / "store",
                        .closePanels = [this] { steps.push_back("pannelli chiusi"); },
                        .endGardening =
                            [this] {
                                // The returned flag says whether gardening was on. True makes the
                                // export skip saveAll, as the second test shows.
                                steps.push_back(gardening ? "giardinaggio finito" : "niente giardinaggio");
                                return gardening;
                            },
                        .plantsLoaded = [] { return true; },
                        .saveAll = [this] { steps.push_back("piante salvate"); },
                        .facts = [] { return SupportFacts{.version = "0.1.0", .system = "Debian 12"}; },
                        .reveal = [this](const fs::path& archive) { revealed.push_back(archive); }}};
};

TEST_F(LogExportTest, TheMainThreadServesItsEventsWhileTheQueuesDrain) {
    ASSERT_FALSE(downloads.empty());
    std::promise<void> release;
    // A shared future can be copied into the queued task, which a plain future cannot.
    std::shared_future<void> released = release.get_future().share();
    // A long growth cycle on the work queue, and a history write behind it.
    work.async([released] { released.wait(); });
    std::vector<SupportExport::Result> finished;
    // The list is a local of the test while the exporter lives in the fixture, so the test waits
    // for this callback before it returns.
    exporter.onFinished = [&](const SupportExport::Result& result) { finished.push_back(result); };

    exporter.exportLog();
    // These stages have run by the time exportLog returns, before the event loop turns.
    EXPECT_EQ(steps, (std::vector<std::string>{"pannelli chiusi", "niente giardinaggio", "piante salvate"}));
    EXPECT_TRUE(exporter.running());
    bool served = false;
    // A zero timer fires once the event loop runs, so it shows that the export gave control back
    // while the work queue is still blocked.
    QTimer::singleShot(0, [&] { served = true; });
    EXPECT_TRUE(test::processEventsUntil([&] { return served; }, 10)) << "the main thread is free";
    exporter.exportLog();
    // The second call adds no step: the count stays at three.
    EXPECT_EQ(steps.size(), 3u) << "one export at a time";
    EXPECT_TRUE(finished.empty()) << "the archive waits for the work queue";

    release.set_value();
    ASSERT_TRUE(test::processEventsUntil([&] { return !finished.empty(); }));
    ASSERT_TRUE(finished[0].ok()) << finished[0].error;
    EXPECT_FALSE(exporter.running());
    EXPECT_EQ(finished[0].archive.parent_path(), downloads);
    EXPECT_TRUE(fs::exists(finished[0].archive));
    EXPECT_EQ(revealed, std::vector<fs::path>{finished[0].archive});
    // The log line names the archive by its file name, without the path of the folder.
    EXPECT_EQ(lines.back(),
              "registro esportato: " + finished[0].archive.filename().string() + " in Download");
    EXPECT_FALSE(exporter.alertBubble().shown());
}

TEST_F(LogExportTest, GardeningEndsInsteadOfASaveAndAFailureIsToldInABubble) {
    gardening = true;
    // Where the Downloads folder belongs there is a file.
    fs::create_directories(downloads.parent_path());
    // The parent folder was made first because an ofstream creates no folders, and a stream that
    // failed to open would go unnoticed here.
    std::ofstream(downloads) << "non una cartella";
    std::vector<SupportExport::Result> finished;
    exporter.onFinished = [&](const SupportExport::Result& result) { finished.push_back(result); };
    exporter.exportLog();
    EXPECT_EQ(steps, (std::vector<std::string>{"pannelli chiusi", "giardinaggio finito"}))
        << "ending gardening mode saves every plant";
    ASSERT_TRUE(test::processEventsUntil([&] { return !finished.empty(); }));
    EXPECT_FALSE(finished[0].ok());
    EXPECT_TRUE(revealed.empty());
    GuideBubble& bubble = exporter.alertBubble();
    ASSERT_TRUE(bubble.shown());
    // The bubble's title and its advice come back as two lines of plain text.
    EXPECT_EQ(bubble.label()->plainText(), "Non riesco a esportare il registro\nRiprova tra poco.");
    ASSERT_EQ(bubble.buttons().size(), 1u);
    bubble.buttons()[0]->click();
    EXPECT_FALSE(bubble.shown());
}

}  // namespace
}  // namespace verdany
