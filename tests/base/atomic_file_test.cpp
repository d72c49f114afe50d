/*
 * Checks two helpers against real files and plain strings: the writer that replaces a file through
 * a hidden temporary beside it, with the cleaning up of temporaries left by interrupted writes,
 * and the counter of JSON nesting. The writer's result is an error code, so a false value means
 * success. Counting the entries of a folder shows whether a temporary was left behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/json_depth.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Hidden names count too, so a forgotten temporary raises the number.
size_t entries(const fs::path& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST(AtomicFileTest, ReplacesTheFileWithTheAskedPermissionsAndLeavesNothingBeside) {
    test::TempDir dir;
    const fs::path file = dir / "indice.json";
    EXPECT_FALSE(writeFileAtomically(file, "uno"));
    // The second write meets an existing file, so this covers replacement as well as the
    // permissions.
    EXPECT_FALSE(writeFileAtomically(file, "due", {.permissions = 0600}));
    EXPECT_EQ(readText(file), "due");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFileTest, AFailedWriteKeepsTheOldFileAndRemovesItsTemporary) {
    test::TempDir dir;
    // A folder where the file should be: the rename fails.
    fs::create_directory(dir / "occupato");
    std::ofstream(dir / "occupato" / "x") << "x";
    EXPECT_TRUE(writeFileAtomically(dir / "occupato", "tre"));
    EXPECT_TRUE(fs::is_directory(dir / "occupato"));
    // Only the folder itself is left; a leftover temporary would make it two.
    EXPECT_EQ(entries(dir.path()), 1u);
    // No folder at all: nothing is made.
    EXPECT_EQ(writeFileAtomically(dir / "manca" / "file", "x"), std::errc::no_such_file_or_directory);
}

TEST(AtomicFileTest, TemporaryNamesAreHiddenAndNameTheFileAndTheProcess) {
    // The folder is dropped from the path; then come a dot, the file name, a dot, process and
    // serial joined by a hyphen, and .tmp.
    EXPECT_EQ(atomicTemporaryName("/a/b/attuale.json.z", 4021, 7), ".attuale.json.z.4021-7.tmp");
    EXPECT_EQ(atomicTemporaryName("impostazioni.json", 1, 0), ".impostazioni.json.1-0.tmp");
}

// A name counts only if it has each part in place: leading dot, a file name that is not empty,
// digits, hyphen, digits, and .tmp at the very end. The cleaner deletes files, so a near miss must
// be refused.
TEST(AtomicFileTest, OnlyTheWritersOwnNamesCountAsTemporaries) {
    struct Row {
        const char* name;
        bool temporary;
    } rows[] = {
        {".attuale.json.z.4021-7.tmp", true},
        {".impostazioni.json.1-0.tmp", true},
        {".x.12-98765432109876543.tmp", true},
        {"attuale.json.z.4021-7.tmp", false},  // not hidden
        {"..4021-7.tmp", false},               // no file name
        {".attuale.json.z.4021.tmp", false},   // no serial
        {".attuale.json.z.40a1-7.tmp", false},
        {".attuale.json.z.4021-.tmp", false},
        {".attuale.json.z.4021-7.tmp~", false},
        {".attuale.json.z", false},
        {".tmp", false},
    };
    for (const Row& row : rows) EXPECT_EQ(isAtomicTemporaryName(row.name), row.temporary) << row.name;
    // Ties the two functions together: what one makes, the other must recognise.
    EXPECT_TRUE(isAtomicTemporaryName(atomicTemporaryName("/a/pianta.json", ::getpid(), 123456789)));
}

TEST(AtomicFileTest, StaleTemporariesGoAndEverythingElseStays) {
    test::TempDir dir;
    const auto past = std::chrono::system_clock::now() - std::chrono::hours(1);
    // Sets the modification time a minute before the cut-off and leaves the access time alone. Not
    // following links matters: the link itself must be old, or its age would be what spares it.
    auto age = [&](const fs::path& path) {
        const timespec times[2] = {{0, UTIME_OMIT}, {std::chrono::system_clock::to_time_t(past) - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    const std::vector<std::string> old{".attuale.json.z.4021-7.tmp", ".indice.json.88-3.tmp"};
    for (const auto& name : old) {
        std::ofstream(dir / name) << "interrotto";
        age(dir / name);
    }
    // A write under way in another process, newer than the cut-off; a file of the store; a link and a
    // folder that only look like temporaries; a temporary one level down.
    std::ofstream(dir / ".pianta.json.99-1.tmp") << "in corso";
    std::ofstream(dir / "indice.json") << "{}";
    age(dir / "indice.json");
    fs::create_symlink(dir / "indice.json", dir / ".link.json.5-5.tmp");
    age(dir / ".link.json.5-5.tmp");
    fs::create_directory(dir / ".cartella.json.6-6.tmp");
    fs::create_directory(dir / "storia");
    std::ofstream(dir / "storia" / ".000001-inizio.json.z.7-7.tmp") << "sotto";
    age(dir / "storia" / ".000001-inizio.json.z.7-7.tmp");

    // The vectors are compared in order, so the order of the returned names is checked too.
    EXPECT_EQ(removeStaleTemporaries(dir.path(), past),
              (std::vector<std::string>{".attuale.json.z.4021-7.tmp", ".indice.json.88-3.tmp"}));
    // symlink_status looks at the entry itself and not at what a link points to.
    for (const auto& name : old) EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name))) << name;
    for (const char* kept : {".pianta.json.99-1.tmp", "indice.json", ".link.json.5-5.tmp",
                             ".cartella.json.6-6.tmp", "storia/.000001-inizio.json.z.7-7.tmp"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / kept))) << kept;
    // A missing folder gives an empty list, not an exception.
    EXPECT_TRUE(removeStaleTemporaries(dir / "manca", past).empty());
}

// Depth is the largest number of brackets and braces open at once, outside strings. In the escaped
// backslash row the string closes after the pair of backslashes, so the two inner arrays count and
// 1 + 2 gives 3; taken as an escaped quote, it would hide them.
TEST(JsonDepthTest, CountsNestingOutsideStringsAndStopsPastTheLimit) {
    struct Row {
        const char* name;
        std::string text;
        int depth;
    } rows[] = {
        {"flat", "1", 0},
        {"object in array", R"([{"a": [1]}])", 3},
        {"brackets in strings", R"(["[[{", "\"[["])", 1},
        {"escaped backslash ends the string", R"(["\\", [[]]])", 3},
        {"unclosed string", R"([" [[[[)", 1},
    };
    for (const Row& row : rows) EXPECT_EQ(jsonNesting(row.text), row.depth) << row.name;
    const std::string deep(100000, '[');
    // Counting ends one past the limit, so 100000 brackets report maxJSONDepth + 1 and not their
    // number.
    EXPECT_EQ(jsonNesting(deep), maxJSONDepth + 1);
    EXPECT_FALSE(jsonWithinDepth(deep));
    // The limit itself is still allowed, and the brackets need not be closed.
    EXPECT_TRUE(jsonWithinDepth(std::string(maxJSONDepth, '[')));
}

}  // namespace
}  // namespace verdany
