#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "base/json_depth.h"
#include "platform/defaults_store.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(DefaultsStoreTest, KeepsEveryKindApartAcrossARestart) {
    test::TempDir dir;
    const auto file = dir / "sub" / "impostazioni.json";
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
        DefaultsStore store(file);
        for (const auto& [key, value] : rows) EXPECT_TRUE(store.set(key, value)) << key;
    }
    DefaultsStore reopened(file);
    EXPECT_EQ(reopened.loadProblem(), "");
    for (const auto& [key, value] : rows) {
        auto read = reopened.object(key);
        ASSERT_TRUE(read) << key;
        EXPECT_EQ(read->index(), value.index()) << key;
        EXPECT_EQ(*read, value) << key;
    }
    EXPECT_FALSE(reopened.object("missing"));
    EXPECT_EQ(reopened.string("numberText"), "3");
    EXPECT_FALSE(reopened.string("int"));
    EXPECT_FALSE(reopened.data("numberText"));
}

TEST(DefaultsStoreTest, RefusesNonFiniteRealsAndKeepsTheOldValue) {
    test::TempDir dir;
    DefaultsStore store(dir / "d.json");
    ASSERT_TRUE(store.set("x", 1.5));
    EXPECT_FALSE(store.set("x", std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(store.set("x", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(store.object("x"), DefaultsValue(1.5));
}

TEST(DefaultsStoreTest, RemoveAndRemoveAllReachTheFile) {
    test::TempDir dir;
    const auto file = dir / "d.json";
    {
        DefaultsStore store(file);
        store.set("a", int64_t{1});
        store.set("b", int64_t{2});
        store.set("c", int64_t{3});
        EXPECT_TRUE(store.remove("a"));
    }
    {
        DefaultsStore store(file);
        EXPECT_FALSE(store.object("a"));
        EXPECT_TRUE(store.object("b"));
        EXPECT_TRUE(store.removeAll());
    }
    DefaultsStore store(file);
    EXPECT_FALSE(store.object("b"));
    EXPECT_FALSE(store.object("c"));
}

TEST(DefaultsStoreTest, SetsADamagedFileAsideInsteadOfOverwritingIt) {
    test::TempDir dir;
    const auto file = dir / "impostazioni.json";
    const std::vector<std::string> damaged{"{\"speed\": 3", "[1, 2]", "\x89PNG"};
    std::vector<std::filesystem::path> asides{dir / "impostazioni.danneggiato.json",
                                              dir / "impostazioni.danneggiato-2.json",
                                              dir / "impostazioni.danneggiato-3.json"};
    for (size_t i = 0; i < damaged.size(); ++i) {
        writeFile(file, damaged[i]);
        DefaultsStore store(file);
        EXPECT_NE(store.loadProblem(), "") << i;
        EXPECT_FALSE(store.object("speed"));
        EXPECT_EQ(readFile(asides[i]), damaged[i]) << i;
        EXPECT_TRUE(store.set("speed", int64_t{2}));
    }
    EXPECT_EQ(DefaultsStore(file).object("speed"), DefaultsValue(int64_t{2}));
}

// Nesting is bounded where the file is read, so that no later save prints a tree deeper than the limit.
TEST(DefaultsStoreTest, NestingPastTheLimitIsSetAsideAndNestingAtItIsKept) {
    test::TempDir dir;
    const auto file = dir / "impostazioni.json";
    auto nested = [](int depth) {
        return "{\"speed\": 3, \"sconosciuta\": " + std::string(size_t(depth - 1), '[') +
               std::string(size_t(depth - 1), ']') + "}";
    };
    writeFile(file, nested(100000));
    {
        DefaultsStore store(file);
        EXPECT_NE(store.loadProblem().find("annidato"), std::string::npos) << store.loadProblem();
        EXPECT_FALSE(store.object("speed"));
        EXPECT_TRUE(store.set("speed", int64_t{2}));
    }
    EXPECT_EQ(readFile(dir / "impostazioni.danneggiato.json"), nested(100000));
    EXPECT_EQ(DefaultsStore(file).object("speed"), DefaultsValue(int64_t{2}));

    writeFile(file, nested(maxJSONDepth));
    {
        DefaultsStore store(file);
        EXPECT_EQ(store.loadProblem(), "");
        EXPECT_EQ(store.object("speed"), DefaultsValue(int64_t{3}));
        EXPECT_TRUE(store.set("speed", int64_t{4}));
    }
    const std::string kept = readFile(file);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '['), maxJSONDepth - 1);
}

TEST(DefaultsStoreTest, ValuesOfUnknownShapeReadAsAbsentButSurviveRewrites) {
    test::TempDir dir;
    const auto file = dir / "d.json";
    writeFile(file, R"({"odd": {"x": 1}, "nothing": null, "mixed": [1, "a"], "huge": 18446744073709551615})");
    {
        DefaultsStore store(file);
        EXPECT_EQ(store.loadProblem(), "");
        for (const char* key : {"odd", "nothing", "mixed", "huge"}) EXPECT_FALSE(store.object(key)) << key;
        store.set("speed", int64_t{4});
    }
    std::string text = readFile(file);
    EXPECT_NE(text.find("\"odd\""), std::string::npos);
    EXPECT_NE(text.find("18446744073709551615"), std::string::npos);
    EXPECT_NE(text.find("\"speed\": 4"), std::string::npos);
}

TEST(DefaultsStoreTest, AFailedWriteIsReportedAndTheValueKeptInMemory) {
    test::TempDir dir;
    writeFile(dir / "plain", "not a folder");
    DefaultsStore store(dir / "plain" / "d.json");
    EXPECT_FALSE(store.set("speed", int64_t{3}));
    EXPECT_NE(store.writeProblem(), "");
    EXPECT_EQ(store.object("speed"), DefaultsValue(int64_t{3}));
}

TEST(DefaultsStoreTest, WritesLeaveNoTemporaryFilesAndSeveralThreadsLoseNothing) {
    test::TempDir dir;
    const auto file = dir / "d.json";
    {
        DefaultsStore store(file);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 25; ++i) store.set("k" + std::to_string(t * 25 + i), int64_t{i});
            });
        }
        for (auto& thread : threads) thread.join();
    }
    DefaultsStore reopened(file);
    for (int k = 0; k < 100; ++k) EXPECT_TRUE(reopened.object("k" + std::to_string(k))) << k;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace verdany
