// Starting the program again: the command is the program itself with its arguments, never a shell, in
// the environment of now less what belonged to this start.

#include <gtest/gtest.h>

#include <filesystem>

#include <QCoreApplication>

#include "base/log.h"
#include "platform/relaunch.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

TEST(Relaunch, TheProgramWithTheEnvironmentLessWhatBelongedToThisStart) {
    // Variables are dropped by their whole name: `DESKTOP_STARTUP_IDS` begins like a dropped one
    // and has to stay. The others keep their order and values.
    const std::vector<std::string> environment{
        "HOME=/home/anna",
        "LANGUAGE=it",
        "XDG_CONFIG_HOME=/home/anna/.config",
        "DESKTOP_STARTUP_ID=openbox-123-anna_TIME42",
        "XDG_ACTIVATION_TOKEN=abc",
        "DESKTOP_STARTUP_IDS=kept, as it is another name",
        "PATH=/usr/bin:/bin",
    };
    const Relaunch relaunch = Relaunch::of("/opt/verdany/bin/verdany", environment);
    EXPECT_EQ(relaunch.program, "/opt/verdany/bin/verdany");
    EXPECT_TRUE(relaunch.arguments.empty());
    EXPECT_EQ(
        relaunch.environment,
        (std::vector<std::string>{"HOME=/home/anna", "LANGUAGE=it", "XDG_CONFIG_HOME=/home/anna/.config",
                                  "DESKTOP_STARTUP_IDS=kept, as it is another name", "PATH=/usr/bin:/bin"}));
}

TEST(Relaunch, TheRunningProgramInTheEnvironmentOfThisProcess) {
    test::qtApp();
    setenv("VERDANY_RELAUNCH_TEST", "sì", 1);
    setenv("DESKTOP_STARTUP_ID", "openbox-1", 1);
    // The environment is copied into the result here, so both variables can be unset straight
    // afterwards and the checks below still see what was taken.
    const Relaunch relaunch = Relaunch::current();
    unsetenv("DESKTOP_STARTUP_ID");
    unsetenv("VERDANY_RELAUNCH_TEST");
    EXPECT_EQ(relaunch.program, QCoreApplication::applicationFilePath().toStdString());
    // Ties the test to the name of its own executable: renaming that target fails this line.
    EXPECT_NE(relaunch.program.find("platform_tests"), std::string::npos) << relaunch.program;
    const auto has = [&](const std::string& entry) {
        return std::find(relaunch.environment.begin(), relaunch.environment.end(), entry) !=
               relaunch.environment.end();
    };
    EXPECT_TRUE(has("VERDANY_RELAUNCH_TEST=sì"));
    EXPECT_FALSE(has("DESKTOP_STARTUP_ID=openbox-1"));
}

// No shell reads the arguments: a name full of what a shell would expand reaches the program as it is.
TEST(Relaunch, StartsTheProgramItselfWithItsArgumentsAsTheyAre) {
    test::qtApp();
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    test::TempDir dir;
    const std::filesystem::path made = dir / "a b; $(touch c) `d` $HOME *";
    // The full path is needed because the environment is empty, so there is no PATH to search.
    const Relaunch relaunch{.program = "/usr/bin/touch", .arguments = {made.string()}, .environment = {}};
    const std::optional<int64_t> pid = relaunch.start();
    ASSERT_TRUE(pid);
    // `start` returns without waiting for the new process, so the file may appear only some time
    // later.
    EXPECT_TRUE(test::processEventsUntil([&] { return std::filesystem::exists(made); }, 30));
    EXPECT_FALSE(std::filesystem::exists(dir / "c"));
    // Counts what is in the folder. A name split at its spaces would not leave exactly this one
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(lines, std::vector<std::string>{"Verdany si riapre: processo " + std::to_string(*pid)});

    lines.clear();
    // A program that does not exist gives no process number, and the failure is logged with its
    // path.
    EXPECT_FALSE((Relaunch{.program = (dir / "nessuno").string()}.start()));
    ASSERT_EQ(lines.size(), 1u);
    // The system's reason follows the bracket and may vary, so the comparison ends there.
    EXPECT_EQ(lines[0].rfind("Verdany non si riapre: " + (dir / "nessuno").string() + " non parte (", 0), 0u)
        << lines[0];
    setLogSink({});
}

}  // namespace
}  // namespace verdany
