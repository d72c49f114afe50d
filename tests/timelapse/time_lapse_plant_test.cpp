/*
 * Checks how a time-lapse plant is built, named, read back from its folder's pianta.json and
 * listed with its neighbours. The naming and day-count cases build plants in memory with make,
 * while the others put JSON on disk through writeState, inside a TempDir, and load it with read or
 * all. Bad or absent input is expected to give an empty result instead of an exception, and a
 * folder holding such input drops out of the list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "timelapse/time_lapse_plant.h"

namespace verdany::test {
namespace {

namespace fs = std::filesystem;

void writeState(const fs::path& folder, const std::string& json) {
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the JSON is flushed before a
    // test reads it.
    std::ofstream(folder / "pianta.json") << json;
}

TEST(TimeLapsePlant, ShownNameIsTheUsersOrTheSpeciesWithTheNumber) {
    const auto named = TimeLapsePlant::make("/p", "abcdefghjk", 7, "Ugo", "latifoglia", 40, 20);
    EXPECT_EQ(named.displayName(), "Ugo");
    const auto unnamed = TimeLapsePlant::make("/p", "abcdefghjk", 7, std::nullopt, "latifoglia", 40, 20);
    EXPECT_EQ(unnamed.displayName(), "Latifoglia del Nord 7");
    // A species with no known title is shown by its raw id, so the name is never blank.
    const auto unknown = TimeLapsePlant::make("/p", "abcdefghjk", 7, std::nullopt, "felce-gigante", 40, 20);
    EXPECT_EQ(unknown.displayName(), "felce-gigante 7");
}

TEST(TimeLapsePlant, DaysDefaultToTheCycle) {
    EXPECT_EQ(TimeLapsePlant::make("/p", "a", 1, std::nullopt, "ficus", 40, std::nullopt).days, 40);
    EXPECT_EQ(TimeLapsePlant::make("/p", "a", 1, std::nullopt, "ficus", 40, 21).days, 21);
}

TEST(TimeLapsePlant, ReadsTheStoredStateAndIgnoresTheRest) {
    TempDir temp;
    writeState(temp / "p1", R"({"id":"abcdefghjk","number":4,"species":"ficus","cycle":30,"days":15,
                               "pot":"medio","onDesktop":true,"extra":[1,2]})");
    const auto plant = TimeLapsePlant::read(temp / "p1");
    ASSERT_TRUE(plant);
    EXPECT_EQ(plant->folder, temp / "p1");
    EXPECT_EQ(plant->id, "abcdefghjk");
    EXPECT_EQ(plant->number, 4);
    EXPECT_FALSE(plant->name);
    EXPECT_EQ(plant->species, "ficus");
    EXPECT_EQ(plant->cycle, 30);
    EXPECT_EQ(plant->days, 15);

    writeState(temp / "p2", R"({"id":"a","number":4,"name":"Rosa","species":"ficus","cycle":30})");
    // No days are stored here, so the cycle's 30 stands in, the same default that make applies.
    EXPECT_EQ(TimeLapsePlant::read(temp / "p2")->days, 30);
    EXPECT_EQ(TimeLapsePlant::read(temp / "p2")->name, "Rosa");
}

TEST(TimeLapsePlant, UnreadableStatesGiveNoPlant) {
    TempDir temp;
    const std::pair<const char*, const char*> cases[] = {
        {"missing number", R"({"id":"a","species":"ficus","cycle":3})"},
        {"number as text", R"({"id":"a","number":"4","species":"ficus","cycle":3})"},
        {"species missing", R"({"id":"a","number":4,"cycle":3})"},
        {"not json", R"({"id":)"},
        {"an array", R"([1,2])"},
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        // The case's name doubles as its folder, which keeps one case's state from being read by
        // the next.
        writeState(temp / name, json);
        EXPECT_FALSE(TimeLapsePlant::read(temp / name));
    }
    EXPECT_FALSE(TimeLapsePlant::read(temp / "nothing here"));
}

TEST(TimeLapsePlant, AllAreInNaturalOrderOfTheirNames) {
    TempDir temp;
    const std::pair<const char*, const char*> plants[] = {
        {"f1", R"({"id":"a","number":10,"species":"ficus","cycle":1})"},
        {"f2", R"({"id":"b","number":9,"species":"ficus","cycle":1})"},
        {"f3", R"({"id":"c","number":1,"name":"abete del nonno","species":"abete","cycle":1})"},
        {"f4", R"({"id":"d","number":2,"name":"Zucca","species":"yucca","cycle":1})"},
        {"broken", R"({"id":"e"})"},
    };
    for (const auto& [folder, json] : plants) writeState(temp / folder, json);
    // A plain file among the plant folders must be passed over without ending the listing.
    std::ofstream(temp / "a file") << "not a plant";
    std::vector<std::string> names;
    for (const TimeLapsePlant& p : TimeLapsePlant::all(temp.path())) names.push_back(p.displayName());
    // Digits compare as numbers, so 9 comes before 10, and case is ignored: in byte order "Ficus
    // 10" would precede "Ficus 9" and the lower-case "abete" would come last.
    EXPECT_EQ(names, (std::vector<std::string>{"abete del nonno", "Ficus 9", "Ficus 10", "Zucca"}));
    EXPECT_TRUE(TimeLapsePlant::all(temp / "missing").empty());
}

}  // namespace
}  // namespace verdany::test
