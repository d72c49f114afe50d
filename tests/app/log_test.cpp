/*
 * Follows a log line from its format to the file on disk: logLine stamps and escapes it, the
 * application's sink prints it and passes it to the shared LogFile, and LogFile writes, rotates
 * and stops. The file is read back after flush(), stop() or the destructor, since write() alone
 * does not promise that the line is on disk. Apart from the test of the shared log, each file test
 * works on a LogFile in a temporary folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <QDateTime>

#include "app/application_log.h"
#include "app/log_file.h"
#include "base/log.h"
#include "platform/xdg_folders.h"
#include "support/temp_dir.h"
#include "test_home.h"

namespace verdany {
namespace {

// A file that is missing gives an empty string, the same as an empty file, so a test that cares
// about the difference asks exists() as well.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LogTest, ALineIsTheLocalDateAndTimeASpaceAndTheEscapedMessage) {
    // One-digit parts are padded with zeros, which keeps the stamp at a fixed width of 19
    // characters.
    QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(logLine(when, "pianta 3 innaffiata"), "2024-03-05 07:08:09 pianta 3 innaffiata");
    EXPECT_EQ(logLine(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), ""), "1999-12-31 23:59:59 ");
    // The line break becomes a backslash and an n, so one message stays one line of the file.
    EXPECT_EQ(logLine(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), "a\nb"), "2024-01-02 03:04:05 a\\nb");
}

TEST(LogTest, PrintsTheFullPathAndWritesTildeToTheFileItCreates) {
    const std::filesystem::path folder = XdgFolders::stateHome() / "Verdany";
    const std::string home = XdgFolders::home().string();
    // Stops the test before anything is logged if the home folder is not the test's own.
    ASSERT_EQ(home, (test::testHome() / "home").string());
    const std::string message = "foto salvata in " + home + "/Immagini/Verdany/a.png";

    // The application points the one log at its own sink; lines of every subsystem come through it.
    setLogSink(writeApplicationLog);
    ::testing::internal::CaptureStdout();
    log(message);
    std::string printed = ::testing::internal::GetCapturedStdout();
    // Taken off before the checks that follow, so that a failed ASSERT cannot leave this sink in
    // place for later tests.
    setLogSink(nullptr);
    LogFile::shared().flush();

    // The stamp takes 19 characters and the space one more; substr(19) would throw on a string
    // shorter than 19.
    ASSERT_GE(printed.size(), 20u);
    EXPECT_EQ(printed.substr(19), " " + message + "\n");
    EXPECT_TRUE(std::regex_match(printed.substr(0, 19), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << printed;
    ASSERT_TRUE(std::filesystem::exists(folder / "verdany.log"));
    std::string written = readFile(folder / "verdany.log");
    // The stamp is taken from the printed line, which shows that both outputs carry the same time.
    // A search is used because the shared log may hold lines from other tests.
    EXPECT_NE(written.find(printed.substr(0, 19) + " foto salvata in ~/Immagini/Verdany/a.png\n"),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find(home), std::string::npos);
}

TEST(LogTest, LinesOfManyThreadsStayWhole) {
    test::TempDir dir;
    {
        LogFile file(dir / "logs", "/nessuna");
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 200; ++i) {
                    // Each thread fills its lines with a letter of its own, thread 2 with a
                    // hundred c's, so pieces of two lines mixed together would fail the
                    // comparison.
                    file.write("filo " + std::to_string(t) + " riga " + std::to_string(i) + " " +
                               std::string(100, 'a' + t) + "\n");
                }
            });
        }
        // The inner block ends after the joins, and the LogFile's destructor finishes the writing
        // before the file is read.
        for (auto& thread : threads) thread.join();
    }
    std::istringstream lines(readFile(dir / "logs" / "verdany.log"));
    int count = 0;
    // The next row expected from each thread. Threads may mix in the file, but the lines of one
    // thread must keep their order.
    int next[4] = {0, 0, 0, 0};
    for (std::string line; std::getline(lines, line); ++count) {
        // "filo " is five characters long, so the digit of the thread is at index 5; the two
        // ASSERTs keep it within the array.
        int t = line[5] - '0';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, 4);
        EXPECT_EQ(line, "filo " + std::to_string(t) + " riga " + std::to_string(next[t]++) + " " +
                            std::string(100, 'a' + t));
    }
    EXPECT_EQ(count, 800);
}

TEST(LogFileTest, RotatesAfterTheLineThatCrossesFiveMegabytes) {
    test::TempDir dir;
    const auto folder = dir / "logs";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "verdany.log") << "riga di ieri\n";
    std::ofstream(folder / "verdany.1.log") << "generazione vecchia\n";
    const std::string block(4095, 'x');
    {
        LogFile file(folder, "/nessuna");
        // Up to exactly the limit: not beyond it, so no rotation.
        int64_t size = 13;
        while (size + 4096 <= LogFile::rotationBytes) {
            file.write(block + "\n");
            size += 4096;
        }
        // Fills what is left, under 4096 bytes after the loop, with one byte kept for the line
        // break. At least one byte must remain, or the length would become negative.
        file.write(std::string(LogFile::rotationBytes - size - 1, 'y') + "\n");
        file.flush();
        EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(folder / "verdany.log")),
                  LogFile::rotationBytes);
        EXPECT_EQ(readFile(folder / "verdany.1.log"), "generazione vecchia\n");

        file.write("la riga che supera il limite\n");
        file.flush();
        // Rotation moves the file away and replaces the old generation; a new verdany.log appears
        // with the next line. The line that crossed the limit, 29 bytes, stays whole in the
        // rotated file.
        EXPECT_FALSE(std::filesystem::exists(folder / "verdany.log"));
        std::string rotated = readFile(folder / "verdany.1.log");
        EXPECT_EQ(static_cast<int64_t>(rotated.size()), LogFile::rotationBytes + 29);
        EXPECT_EQ(rotated.substr(0, 13), "riga di ieri\n");
        EXPECT_EQ(rotated.substr(rotated.size() - 29), "la riga che supera il limite\n");

        file.write("la riga dopo\n");
    }
    EXPECT_EQ(readFile(folder / "verdany.log"), "la riga dopo\n");
}

TEST(LogFileTest, AnUnusableFolderLosesFileLinesUntilItCanBeCreated) {
    test::TempDir dir;
    std::ofstream(dir / "occupied") << "un file, non una cartella";
    LogFile file(dir / "occupied" / "Verdany", "/nessuna");
    file.write("persa\n");
    file.flush();
    EXPECT_FALSE(std::filesystem::exists(dir / "occupied" / "Verdany"));

    std::filesystem::remove(dir / "occupied");
    // The folder is tried again at this write. The line written meanwhile was not kept, so the
    // file begins with this one.
    file.write("scritta\n");
    file.flush();
    EXPECT_EQ(readFile(dir / "occupied" / "Verdany" / "verdany.log"), "scritta\n");
}

// Erasing all data stops the log before its folder goes: the last line is on disk, and no later line
// makes the folder again.
TEST(LogFileTest, AStoppedLogKeepsItsLastLineAndTakesNoMore) {
    test::TempDir dir;
    const auto folder = dir / "state" / "Verdany";
    LogFile file(folder, "/nessuna");
    file.write("prima\n");
    file.write("l'ultima riga\n");
    // stop() leaves the lines written so far on disk, so no flush is needed before the file is
    // read.
    file.stop();
    EXPECT_EQ(readFile(folder / "verdany.log"), "prima\nl'ultima riga\n");

    std::filesystem::remove_all(folder);
    file.write("dopo\n");
    file.flush();
    file.stop();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace verdany
