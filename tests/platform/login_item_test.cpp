/*
 * Turns starting at login on and off through a desktop entry in an autostart folder, and checks
 * the entry's text, the answers and the log. Each `LoginItem` test works on a `Place`, a program
 * path paired with an entry path, inside a temporary directory, so the user's own settings are not
 * touched. The fixture catches log lines in `lines`, which tests clear before the step whose
 * messages they compare.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "base/log.h"
#include "platform/login_item.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](const std::string& line) { lines.push_back(line); });
        // A stub is enough, but it must be a file with its execute bits set, or `available`
        // refuses it.
        std::ofstream(program_) << "#!/bin/sh\n";
        ::chmod(program_.c_str(), 0755);
    }
    // The sink holds a pointer to the fixture, so it has to go before the fixture does.
    void TearDown() override { setLogSink({}); }

    std::string entryFile() const {
        std::ifstream in(place_.entry);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared first because the program and entry paths below are built from it.
    test::TempDir dir_;
    std::filesystem::path program_ = dir_ / "verdany";
    // The folders above the entry do not exist yet; turning the item on has to create them.
    LoginItem::Place place_{.program = program_, .entry = dir_ / "config" / "autostart" / "verdany.desktop"};
    std::vector<std::string> lines;
};

TEST_F(LoginItemTest, TurningItOnWritesTheAutostartEntryAndOffRemovesIt) {
    ASSERT_TRUE(LoginItem::available(place_));
    EXPECT_FALSE(LoginItem::on(place_));
    ASSERT_TRUE(LoginItem::set(true, place_));
    EXPECT_TRUE(LoginItem::on(place_));
    EXPECT_EQ(entryFile(), LoginItem::entryText(place_));
    // The line breaks on both sides make this match a whole line, so nothing may follow the
    // program's path.
    EXPECT_NE(entryFile().find("\nExec=" + program_.string() + "\n"), std::string::npos) << entryFile();
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(entryFile().rfind("[Desktop Entry]\nType=Application\n", 0), 0u);

    ASSERT_TRUE(LoginItem::set(false, place_));
    EXPECT_FALSE(LoginItem::on(place_));
    // Off again: nothing to remove is no failure.
    EXPECT_TRUE(LoginItem::set(false, place_));
    EXPECT_EQ(lines, (std::vector<std::string>{"avvio al login: acceso", "avvio al login: spento",
                                               "avvio al login: spento"}));
}

TEST_F(LoginItemTest, AProgramThatIsNotOnDiskIsNotStartedAtLogin) {
    struct Case {
        const char* name;
        std::filesystem::path program;
    };
    const Case cases[] = {
        {"a relative path", "verdany"},
        {"a missing file", dir_ / "altrove" / "verdany"},
        {"a folder", dir_.path()},
    };
    for (const Case& c : cases) {
        lines.clear();
        const LoginItem::Place place{.program = c.program, .entry = place_.entry};
        EXPECT_FALSE(LoginItem::available(place)) << c.name;
        EXPECT_FALSE(LoginItem::set(true, place)) << c.name;
        EXPECT_FALSE(LoginItem::on(place)) << c.name;
        // Exactly one line for three calls: the refused attempt is logged, the two questions are
        // not.
        EXPECT_EQ(lines, std::vector<std::string>{"avvio al login: " + c.program.string() +
                                                  " non è un programma su disco, non lo accendo"})
            << c.name;
    }
    ::chmod(program_.c_str(), 0644);
    EXPECT_FALSE(LoginItem::available(place_)) << "not executable";
}

TEST_F(LoginItemTest, AnInstalledProgramTakesOverTheEntryOfABuildTreesCopy) {
    // Both places share one entry file and differ in the program, so whichever wrote last decides
    // what starts at login.
    const LoginItem::Place built{.program = dir_ / "build" / "verdany", .entry = place_.entry};
    std::filesystem::create_directories(built.program.parent_path());
    // The copy keeps the execute permission, without which `set` would refuse it.
    std::filesystem::copy_file(program_, built.program);
    ASSERT_TRUE(LoginItem::set(true, built));
    const LoginItem::Place installed{.program = program_, .entry = place_.entry, .icon = "verdany"};
    lines.clear();

    EXPECT_TRUE(LoginItem::renew(installed));
    EXPECT_EQ(entryFile(), LoginItem::entryText(installed));
    // The icon line appears because this place names an icon; it follows directly after the
    // program's line.
    EXPECT_NE(entryFile().find("\nExec=" + program_.string() + "\nIcon=verdany\n"), std::string::npos)
        << entryFile();
    EXPECT_EQ(lines, std::vector<std::string>{"avvio al login: la voce ora avvia " + program_.string()});

    // An entry already right, or none at all, is left as it is.
    lines.clear();
    EXPECT_TRUE(LoginItem::renew(installed));
    ASSERT_TRUE(LoginItem::set(false, installed));
    lines.clear();
    // With the entry gone, `renew` succeeds without writing one: it corrects an existing entry and
    // does not turn the item on.
    EXPECT_TRUE(LoginItem::renew(installed));
    EXPECT_FALSE(LoginItem::on(installed));
    EXPECT_TRUE(lines.empty());
}

TEST_F(LoginItemTest, AFailureIsLoggedAndReported) {
    // The autostart folder's place is taken by a file.
    std::filesystem::create_directories(dir_ / "config");
    // With a plain file at this path, the folder for the entry cannot be created.
    std::ofstream(dir_ / "config" / "autostart") << "un file";
    EXPECT_FALSE(LoginItem::set(true, place_));
    ASSERT_EQ(lines.size(), 1u);
    // Only the beginning is compared, as the reason in brackets may differ between systems.
    EXPECT_EQ(lines[0].rfind("avvio al login: non acceso (", 0), 0u) << lines[0];
}

TEST(DesktopExecArgumentTest, QuotesAndEscapesAsDesktopEntriesRead) {
    struct Case {
        const char* name;
        const char* argument;
        const char* written;
    };
    // Escaping happens in two layers. Inside quotes a backslash goes before a double quote,
    // dollar, backtick or backslash, and then each backslash is doubled for the entry file: `$`
    // becomes `\$` and is written `\\$`, while a single backslash ends up as four. A percent sign
    // is doubled because it would otherwise begin a field code, and that alone needs no quotes. An
    // empty argument needs its quotes to remain an argument at all.
    const Case cases[] = {
        {"plain, unquoted", "/usr/bin/verdany", "/usr/bin/verdany"},
        {"a space", "/home/a b/verdany", R"("/home/a b/verdany")"},
        {"a tilde", "~/verdany", R"("~/verdany")"},
        {"a double quote", R"(/tmp/a"b)", R"("/tmp/a\\"b")"},
        {"a dollar and a backtick", "/tmp/$x`y", R"("/tmp/\\$x\\`y")"},
        {"a backslash", R"(/tmp/a\b)", R"("/tmp/a\\\\b")"},
        {"a percent sign", "/tmp/100%/v", "/tmp/100%%/v"},
        {"a percent sign and a space", "/tmp/100 %/v", R"("/tmp/100 %%/v")"},
        {"a newline", "/tmp/a\nb", R"("/tmp/a\nb")"},
        {"empty", "", R"("")"},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopExecArgument(c.argument), c.written) << c.name;
}

}  // namespace
}  // namespace verdany
