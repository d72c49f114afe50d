/*
 * Checks how a resource folder is chosen from a program path, two candidate places and a presence
 * check. The first test runs a table of such inputs through chooseResourceFolder, and the second
 * asks resourceFolder about the running test program itself.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/resource_folder.h"

namespace verdany {
namespace {

TEST(ResourceFolderTest, AnInstalledProgramReadsItsOwnFolderAndABuildTreeItsBuiltOne) {
    // `chosen` is empty where no folder may be picked, and `installed` is true just when the
    // folder beside the program wins. For /opt/v/bin/verdany that folder is /opt/v/bin plus
    // ../share/verdany, which is /opt/v/share/verdany.
    struct Case {
        const char* name;
        const char* program;
        std::set<std::string> present;
        const char* chosen;
        bool installed;
    };
    const ResourcePlaces places{.installed = "../share/verdany", .built = "/src/build/resources"};
    const Case cases[] = {
        {"installed under /usr",
         "/usr/bin/verdany",
         {"/usr/share/verdany", "/src/build/resources"},
         "/usr/share/verdany",
         true},
        {"installed under another prefix",
         "/opt/v/bin/verdany",
         {"/opt/v/share/verdany"},
         "/opt/v/share/verdany",
         true},
        {"run from the build tree",
         "/src/build/src/app/verdany",
         {"/usr/share/verdany", "/src/build/resources"},
         "/src/build/resources",
         false},
        {"installed resources removed, the build tree left",
         "/usr/bin/verdany",
         {"/src/build/resources"},
         "/src/build/resources",
         false},
        {"nothing anywhere", "/usr/bin/verdany", {}, "", false},
        {"a program named relatively is never beside anything", "bin/verdany", {"share/verdany"}, "", false},
    };
    for (const Case& c : cases) {
        ResourcePlaces asked = places;
        asked.program = c.program;
        // Presence is looked up in the case's set, not on disk. The lookup compares text, so an
        // unnormalized /usr/bin/../share/verdany would not match.
        const ResourceFolder folder = chooseResourceFolder(
            asked, [&c](const std::filesystem::path& path) { return c.present.contains(path.string()); });
        EXPECT_EQ(folder.path, c.chosen) << c.name;
        EXPECT_EQ(folder.installed, c.installed) << c.name;
    }
}

TEST(ResourceFolderTest, TheTestProgramFindsTheBuildTreesLocalization) {
    const ResourceFolder folder = resourceFolder();
    EXPECT_FALSE(folder.installed);
    EXPECT_TRUE(std::filesystem::exists(folder.path / "localization" / "en.json")) << folder.path;
}

}  // namespace
}  // namespace verdany
