/*
 * Exercises the Settings store against real files: what survives closing and reopening, what
 * happens to files that cannot be read, when changes reach the disk, and who hears about them.
 * Changes are held in memory and reach the file by `flush` or when the object is destroyed, so the
 * tests close a scope or flush before they open the same file with a second Settings. Damaged
 * files are moved aside under a new name and the store starts empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include "base/json_depth.h"
#include "platform/settings.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

constexpr Setting<int64_t> kCount{"conta", 1};
constexpr Setting<double> kSize{"misura", 1.25};
constexpr Setting<std::string> kSide{"lato", "sopra"};

// Binary mode keeps the bytes as they are, which the comparisons with damaged files need. A file
// that cannot be opened reads as empty text.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SettingsTest, KeepsEveryKindApartAcrossARestart) {
    test::TempDir dir;
    // The folder `sub` does not exist yet, so the store has to create it when it first writes.
    const auto file = dir / "sub" / "impostazioni.json";
    // Several rows differ only in kind or by a hair: 2 and 2.0, the text "3", and
    // 9007199254740993, which would lose its last digit if it passed through a double. The data
    // row holds a zero, a byte that is not valid UTF-8 and a brace.
    const std::vector<std::pair<std::string, DefaultsValue>> rows{
        {"bool", true},
        {"int", int64_t{2}},
        {"integralReal", 2.0},
        {"real", 0.1},
        {"bigInt", int64_t{9007199254740993}},
        {"numberText", std::string("3")},
        {"data", DefaultsData{0, 1, 0xff, '{'}},
        {"list", std::vector<std::string>{"en"}},
    };
    {
        Settings settings(file);
        for (const auto& [key, value] : rows) EXPECT_TRUE(settings.setObject(key, value)) << key;
    }
    Settings reopened(file);
    EXPECT_EQ(reopened.loadProblem(), "");
    for (const auto& [key, value] : rows) {
        auto read = reopened.object(key);
        ASSERT_TRUE(read) << key;
        // The index tells the kind, so an integral real that came back as an integer fails here
        // with a clear message.
        EXPECT_EQ(read->index(), value.index()) << key;
        EXPECT_EQ(*read, value) << key;
    }
    EXPECT_FALSE(reopened.object("missing"));
    EXPECT_EQ(reopened.get(Setting<std::string>{"numberText"}), "3");
    // A typed read of another kind does not convert to text: the integer 2 gives the default "no",
    // and the text below read as data gives empty data.
    EXPECT_EQ(reopened.get(Setting<std::string>{"int", "no"}), "no");
    EXPECT_EQ(reopened.get(Setting<DefaultsData>{"numberText"}), DefaultsData{});
    EXPECT_EQ(reopened.get(Setting<std::vector<std::string>>{"list"}), std::vector<std::string>{"en"});
}

TEST(SettingsTest, RefusesNonFiniteRealsAndKeepsTheOldValue) {
    test::TempDir dir;
    Settings settings(dir / "d.json");
    ASSERT_TRUE(settings.set(kSize, 1.5));
    // JSON has no way to write infinity or NaN. The refusal shows in the return value, and the
    // earlier 1.5 stays.
    EXPECT_FALSE(settings.set(kSize, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(settings.set(kSize, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(settings.get(kSize), 1.5);
}

TEST(SettingsTest, RemoveAndRemoveAllReachTheFile) {
    test::TempDir dir;
    const auto file = dir / "d.json";
    {
        // Each scope ends the store before the next one opens the file, so the later checks see
        // what was written and not what was in memory.
        Settings settings(file);
        settings.setObject("a", int64_t{1});
        settings.setObject("b", int64_t{2});
        settings.setObject("c", int64_t{3});
        settings.removeObject("a");
    }
    {
        Settings settings(file);
        EXPECT_FALSE(settings.object("a"));
        EXPECT_TRUE(settings.object("b"));
        settings.removeAll();
    }
    Settings settings(file);
    EXPECT_FALSE(settings.object("b"));
    EXPECT_FALSE(settings.object("c"));
}

TEST(SettingsTest, SetsADamagedFileAsideInsteadOfOverwritingIt) {
    test::TempDir dir;
    const auto file = dir / "impostazioni.json";
    // Three kinds of damage: an object cut short, valid JSON whose root is a list, and bytes that
    // are not JSON at all.
    const std::vector<std::string> damaged{"{\"speed\": 3", "[1, 2]", "\x89PNG"};
    // Names are taken in this order, so an earlier damaged file is never overwritten: the second
    // one finds the plain name in use and becomes -2, the third -3.
    std::vector<std::filesystem::path> asides{dir / "impostazioni.danneggiato.json",
                                              dir / "impostazioni.danneggiato-2.json",
                                              dir / "impostazioni.danneggiato-3.json"};
    for (size_t i = 0; i < damaged.size(); ++i) {
        writeFile(file, damaged[i]);
        Settings settings(file);
        EXPECT_NE(settings.loadProblem(), "") << i;
        // The first damaged text does contain a speed, but nothing is salvaged from a file that
        // fails to parse as a whole.
        EXPECT_FALSE(settings.object("speed"));
        EXPECT_EQ(readFile(asides[i]), damaged[i]) << i;
        EXPECT_TRUE(settings.setObject("speed", int64_t{2}));
    }
    EXPECT_EQ(Settings(file).object("speed"), DefaultsValue(int64_t{2}));
}

// Nesting is bounded where the file is read, so that no later save prints a tree deeper than the limit.
TEST(SettingsTest, NestingPastTheLimitIsSetAsideAndNestingAtItIsKept) {
    test::TempDir dir;
    const auto file = dir / "impostazioni.json";
    // The outer object is itself one level, so `depth` levels need depth - 1 lists. A depth of 3
    // gives the object and two nested lists.
    auto nested = [](int depth) {
        return "{\"speed\": 3, \"sconosciuta\": " + std::string(size_t(depth - 1), '[') +
               std::string(size_t(depth - 1), ']') + "}";
    };
    writeFile(file, nested(100000));
    {
        Settings settings(file);
        EXPECT_NE(settings.loadProblem().find("annidato"), std::string::npos) << settings.loadProblem();
        EXPECT_FALSE(settings.object("speed"));
        EXPECT_TRUE(settings.setObject("speed", int64_t{2}));
    }
    EXPECT_EQ(readFile(dir / "impostazioni.danneggiato.json"), nested(100000));
    // The store stays usable after the move, and its new file no longer carries the deep tree.
    EXPECT_EQ(Settings(file).object("speed"), DefaultsValue(int64_t{2}));

    writeFile(file, nested(maxJSONDepth));
    {
        Settings settings(file);
        EXPECT_EQ(settings.loadProblem(), "");
        EXPECT_EQ(settings.object("speed"), DefaultsValue(int64_t{3}));
        EXPECT_TRUE(settings.setObject("speed", int64_t{4}));
    }
    const std::string kept = readFile(file);
    // The unknown key was written back whole: its lists are the only source of '[' in the file.
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '['), maxJSONDepth - 1);
}

TEST(SettingsTest, ValuesOfUnknownShapeReadAsAbsentButSurviveRewrites) {
    test::TempDir dir;
    const auto file = dir / "d.json";
    // The last number is one below 2 to the 64th, too large for int64_t. The others are an object,
    // a null and a list that is not all text.
    writeFile(file, R"({"odd": {"x": 1}, "nothing": null, "mixed": [1, "a"], "huge": 18446744073709551615})");
    {
        Settings settings(file);
        EXPECT_EQ(settings.loadProblem(), "");
        for (const char* key : {"odd", "nothing", "mixed", "huge"}) EXPECT_FALSE(settings.object(key)) << key;
        settings.setObject("speed", int64_t{4});
    }
    std::string text = readFile(file);
    EXPECT_NE(text.find("\"odd\""), std::string::npos);
    // The digits must come back exactly; a number turned into a double would be printed
    // differently.
    EXPECT_NE(text.find("18446744073709551615"), std::string::npos);
    EXPECT_NE(text.find("\"speed\": 4"), std::string::npos);
}

// Changes wait in memory for their write: `flush` writes them, and a write that failed is tried again
// by the next one, so nothing is lost while the folder cannot be written.
TEST(SettingsTest, AFailedWriteIsReportedKeptInMemoryAndWrittenByALaterFlush) {
    test::TempDir dir;
    // A plain file stands where the settings folder should be, so the folder cannot be created and
    // every write fails until it is removed.
    writeFile(dir / "plain", "not a folder");
    Settings settings(dir / "plain" / "d.json");
    // True means the value was accepted into memory. Whether it reached the disk is told by
    // `writeProblem` after a flush.
    EXPECT_TRUE(settings.set(kCount, 3));
    EXPECT_EQ(settings.get(kCount), 3);
    settings.flush();
    EXPECT_NE(settings.writeProblem(), "");
    EXPECT_EQ(settings.get(kCount), 3);

    std::filesystem::remove(dir / "plain");
    settings.flush();
    EXPECT_EQ(settings.writeProblem(), "");
    EXPECT_EQ(Settings(dir / "plain" / "d.json").get(kCount), 3);
}

TEST(SettingsTest, FlushWritesTheLastOfManyChanges) {
    test::TempDir dir;
    const auto file = dir / "d.json";
    Settings settings(file);
    for (int64_t i = 0; i < 200; ++i) settings.set(kCount, i);
    settings.flush();
    // The first store is still open here, so only the flush can have put 199 into the file.
    EXPECT_EQ(Settings(file).get(kCount), 199);
    EXPECT_NE(readFile(file).find("\"conta\": 199"), std::string::npos);
}

TEST(SettingsTest, WritesLeaveNoTemporaryFilesAndSeveralThreadsLoseNothing) {
    test::TempDir dir;
    const auto file = dir / "d.json";
    {
        Settings settings(file);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                // The keys are k0 to k99 without overlap: thread 3 with i = 24 writes k99. A lost
                // update would therefore show as a missing key.
                for (int i = 0; i < 25; ++i) settings.setObject("k" + std::to_string(t * 25 + i), int64_t{i});
            });
        }
        for (auto& thread : threads) thread.join();
    }
    Settings reopened(file);
    for (int k = 0; k < 100; ++k) EXPECT_TRUE(reopened.object("k" + std::to_string(k))) << k;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    // Only the settings file itself may remain; a leftover temporary file would raise the count.
    EXPECT_EQ(files, 1);
}

// Each change is heard by those listening to its key, once; a write that changes nothing, and a change
// of another key, are not heard.
TEST(SettingsTest, ListenersHearEachChangeOfTheirKeysAndNothingElse) {
    test::TempDir dir;
    Settings settings(dir / "d.json");
    std::vector<std::string> heard;
    std::vector<int64_t> counts;
    // The returned Listening keeps the subscription alive, so it must be held in a variable. This
    // one hears keys, the one below hears the converted value.
    Settings::Listening both =
        settings.listen({"conta", "lato"}, [&](const std::string& key) { heard.push_back(key); });
    Settings::Listening count = settings.listen(kCount, [&](int64_t value) { counts.push_back(value); });

    settings.set(kCount, 4);
    settings.set(kCount, 4);
    settings.set(kSize, 2.0);
    settings.set(kSide, "sotto");
    settings.set(kSide, "sotto");
    // The same number as a real is another kind, so another value.
    settings.setObject("conta", 4.0);
    settings.remove(kCount);
    settings.remove(kCount);
    EXPECT_EQ(heard, (std::vector<std::string>{"conta", "lato", "conta", "conta"}));
    // Traced: set to 4 gives 4, the real 4.0 is a change but still reads as 4, and the removal
    // gives the default 1. Repeated writes and the second removal add nothing.
    EXPECT_EQ(counts, (std::vector<int64_t>{4, 4, 1}));

    heard.clear();
    settings.set(kCount, 7);
    settings.removeAll();
    // The first entry is the set to 7. removeAll then announces each listened key that had a
    // value; the size is removed too, but nobody here listens to it.
    EXPECT_EQ(heard, (std::vector<std::string>{"conta", "conta", "lato"}));

    both.stop();
    settings.set(kSide, "sopra");
    EXPECT_EQ(heard.size(), 3u);
    // Assigning an empty Listening ends the old subscription just as `stop` does, so the 9 below
    // is not heard.
    count = {};
    settings.set(kCount, 9);
    EXPECT_EQ(counts, (std::vector<int64_t>{4, 4, 1, 7, 1}));
}

// A room that goes away while a change is announced, taken away by an earlier listener of the same
// change, hears nothing after it went.
TEST(SettingsTest, AListenerStoppedDuringAnAnnouncementHearsNoMore) {
    test::TempDir dir;
    Settings settings(dir / "d.json");
    int laterHeard = 0;
    // On the heap so that the first listener can destroy it in the middle of an announcement.
    // `first` subscribes earlier and so is called earlier.
    auto later = std::make_unique<Settings::Listening>();
    Settings::Listening first = settings.listen({"conta"}, [&](const std::string&) { later.reset(); });
    *later = settings.listen({"conta"}, [&](const std::string&) { ++laterHeard; });
    settings.set(kCount, 2);
    EXPECT_EQ(laterHeard, 0);
}

}  // namespace
}  // namespace verdany
