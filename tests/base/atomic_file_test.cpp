#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/atomic_file.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t entries(const fs::path& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST(AtomicFileTest, ReplacesTheFileWithTheAskedPermissionsAndLeavesNothingBeside) {
    test::TempDir dir;
    const fs::path file = dir / "indice.json";
    EXPECT_FALSE(writeFileAtomically(file, "uno"));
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
    EXPECT_EQ(entries(dir.path()), 1u);
    // No folder at all: nothing is made.
    EXPECT_EQ(writeFileAtomically(dir / "manca" / "file", "x"), std::errc::no_such_file_or_directory);
}

TEST(AtomicFileTest, TemporaryNamesAreHiddenAndNameTheFileAndTheProcess) {
    EXPECT_EQ(atomicTemporaryName("/a/b/attuale.json.z", 4021, 7), ".attuale.json.z.4021-7.tmp");
    EXPECT_EQ(atomicTemporaryName("impostazioni.json", 1, 0), ".impostazioni.json.1-0.tmp");
}

}  // namespace
}  // namespace verdany
