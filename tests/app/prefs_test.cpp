#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/prefs.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { DefaultsStore::useStandard(dir_ / "impostazioni.json"); }
    DefaultsStore& defaults() { return DefaultsStore::standard(); }
    void storeBytes(const std::string& key, const std::string& text) {
        defaults().set(key, DefaultsData(text.begin(), text.end()));
    }

    verdany::test::TempDir dir_;
};

TEST_F(PrefsTest, AnEmptyDomainReadsEveryDefault) {
    EXPECT_EQ(Prefs::speed(), 1);
    EXPECT_EQ(Prefs::lastRunning(), 1);
    EXPECT_TRUE(Prefs::retina());
    EXPECT_TRUE(Prefs::finderIcons());
    EXPECT_EQ(Prefs::turboBack(), -1);
    EXPECT_TRUE(Prefs::infoTips());
    EXPECT_EQ(Prefs::language(), AppLanguage::system);
    EXPECT_EQ(Prefs::timeLapse(), TimeLapseChoice{});
    const std::pair<const char*, double> doubles[] = {
        {"plantSize", 1.25}, {"quota", 0},  {"foreignShade", 0.5}, {"foreignSpace", 0.6},
        {"iconLight", 0.25}, {"maxFps", 0}, {"slowSteps", 12},     {"severitaVera", 1},
    };
    for (auto [key, value] : doubles) EXPECT_EQ(Prefs::doubleValue(key, value), value) << key;
    EXPECT_EQ(defaults().object("speed"), std::nullopt);  // reading writes nothing back
}

TEST_F(PrefsTest, TypedGettersFollowTheConditionalCasts) {
    struct Row {
        const char* name;
        const char* key;
        DefaultsValue stored;
        int64_t (*readInt)();
        bool (*readBool)();
        int64_t expectedInt;
        bool expectedBool;
    };
    const Row rows[] = {
        {"integer", "speed", int64_t{3}, Prefs::speed, nullptr, 3, false},
        {"integer stored as a string", "speed", std::string("3"), Prefs::speed, nullptr, 1, false},
        {"real that is not an integer", "speed", 2.5, Prefs::speed, nullptr, 1, false},
        {"integral real", "lastRunning", 4.0, Prefs::lastRunning, nullptr, 4, false},
        {"real beyond any integer", "lastRunning", 1e300, Prefs::lastRunning, nullptr, 1, false},
        {"bool as integer", "turboRitorno", true, Prefs::turboBack, nullptr, 1, false},
        {"negative integer", "turboRitorno", int64_t{-1}, Prefs::turboBack, nullptr, -1, false},
        {"data is no number", "speed", DefaultsData{'3'}, Prefs::speed, nullptr, 1, false},
        {"bool false", "retina", false, nullptr, Prefs::retina, 0, false},
        {"bool stored as 2", "retina", int64_t{2}, nullptr, Prefs::retina, 0, true},
        {"bool stored as 0", "retina", int64_t{0}, nullptr, Prefs::retina, 0, false},
        {"bool stored as 1.0", "luceIconeFinder", 1.0, nullptr, Prefs::finderIcons, 0, true},
        {"bool stored as 0.5", "luceIconeFinder", 0.5, nullptr, Prefs::finderIcons, 0, true},
        {"bool stored as a string", "infoTips", std::string("false"), nullptr, Prefs::infoTips, 0, true},
        {"bool stored as 0 for tips", "infoTips", int64_t{0}, nullptr, Prefs::infoTips, 0, false},
    };
    for (const Row& row : rows) {
        defaults().removeAll();
        defaults().set(row.key, row.stored);
        if (row.readInt) {
            EXPECT_EQ(row.readInt(), row.expectedInt) << row.name;
        } else {
            EXPECT_EQ(row.readBool(), row.expectedBool) << row.name;
        }
        EXPECT_EQ(defaults().object(row.key), row.stored) << row.name << ": the stored value stays";
    }
}

TEST_F(PrefsTest, RealSettingsAcceptOnlyNumbersARealHoldsExactly) {
    struct Row {
        const char* name;
        DefaultsValue stored;
        double expected;
    };
    const Row rows[] = {
        {"real", 1.5, 1.5},
        {"integer 2 is 2.0", int64_t{2}, 2.0},
        {"integer a real holds exactly", int64_t{9007199254740992}, 9007199254740992.0},
        {"integer a real cannot hold", int64_t{9007199254740993}, 1.25},
        {"largest integer", std::numeric_limits<int64_t>::max(), 1.25},
        {"bool", true, 1.0},
        {"string", std::string("2"), 1.25},
        {"list", std::vector<std::string>{"2"}, 1.25},
    };
    for (const Row& row : rows) {
        defaults().set("plantSize", row.stored);
        EXPECT_EQ(Prefs::doubleValue("plantSize", 1.25), row.expected) << row.name;
    }
}

TEST_F(PrefsTest, TheLanguageIsStoredWithTheMatchingLanguageOrder) {
    Prefs::setLanguage(AppLanguage::english);
    EXPECT_EQ(defaults().string("lingua"), "en");
    EXPECT_EQ(defaults().object("AppleLanguages"), DefaultsValue(std::vector<std::string>{"en"}));
    EXPECT_EQ(Prefs::language(), AppLanguage::english);

    Prefs::setLanguage(AppLanguage::italian);
    EXPECT_EQ(defaults().string("lingua"), "it");
    EXPECT_EQ(defaults().object("AppleLanguages"), DefaultsValue(std::vector<std::string>{"it"}));
    EXPECT_EQ(Prefs::language(), AppLanguage::italian);

    Prefs::setLanguage(AppLanguage::system);
    EXPECT_EQ(defaults().string("lingua"), "");
    EXPECT_FALSE(defaults().object("AppleLanguages"));
    EXPECT_EQ(Prefs::language(), AppLanguage::system);

    for (const DefaultsValue& odd : {DefaultsValue(std::string("fr")), DefaultsValue(int64_t{1})}) {
        defaults().set("lingua", odd);
        EXPECT_EQ(Prefs::language(), AppLanguage::system);
    }
}

TEST_F(PrefsTest, TheTimeLapseChoiceRoundTripsWhole) {
    TimeLapseChoice choice;
    choice.format = "16:9";
    choice.seconds = 30;
    choice.backdrop = TimeLapseChoice::Backdrop::picture;
    choice.color = 3;
    choice.desktopPicture = false;
    choice.picturePath = "/tmp/sfondo.jpg";
    choice.scene = "bosco";
    choice.icons = TimeLapseChoice::Icons::fake;
    choice.names = true;
    choice.place = TimeLapseChoice::Place{0.25, 0.75, 2};
    choice.side = TimeLapseChoice::Side::orbit;
    choice.sideDegrees = 45;
    choice.music = "pioggia";
    choice.clock = false;
    Prefs::setTimeLapse(choice);
    EXPECT_EQ(Prefs::timeLapse(), choice);
    ASSERT_TRUE(defaults().data("timeLapse"));

    Prefs::setTimeLapse(TimeLapseChoice{});
    EXPECT_EQ(Prefs::timeLapse(), TimeLapseChoice{});
}

TEST_F(PrefsTest, AnUnreadableTimeLapseChoiceReadsAsTheDefault) {
    const TimeLapseChoice fallback;
    EXPECT_EQ(fallback.format, "9:16");
    EXPECT_EQ(fallback.seconds, 15);
    EXPECT_EQ(fallback.backdrop, TimeLapseChoice::Backdrop::color);
    EXPECT_TRUE(fallback.clock);
    const std::pair<const char*, std::string> rows[] = {
        {"not JSON", "{\"format\": "},
        {"an array", "[1, 2, 3]"},
        {"missing fields", R"({"format": "16:9"})"},
        {"unknown case", R"({"format":"16:9","seconds":15,"backdrop":"neon","color":0,"desktopPicture":true,)"
                         R"("icons":"none","names":false,"side":"current","clock":true})"},
        {"wrong type",
         R"({"format":"16:9","seconds":"15","backdrop":"color","color":0,"desktopPicture":true,)"
         R"("icons":"none","names":false,"side":"current","clock":true})"},
    };
    for (const auto& [name, text] : rows) {
        storeBytes("timeLapse", text);
        EXPECT_EQ(Prefs::timeLapse(), fallback) << name;
    }
    defaults().set("timeLapse", std::string(R"({"format":"16:9"})"));
    EXPECT_EQ(Prefs::timeLapse(), fallback) << "a string is not data";
}

TEST_F(PrefsTest, AChoiceThatCannotBeEncodedRemovesTheStoredOne) {
    TimeLapseChoice choice;
    choice.seconds = 60;
    Prefs::setTimeLapse(choice);
    ASSERT_EQ(Prefs::timeLapse().seconds, 60);
    for (double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Prefs::setTimeLapse(choice);
        TimeLapseChoice broken = choice;
        broken.sideDegrees = odd;
        Prefs::setTimeLapse(broken);
        EXPECT_FALSE(defaults().object("timeLapse"));
        EXPECT_EQ(Prefs::timeLapse(), TimeLapseChoice{});
    }
    TimeLapseChoice brokenPlace;
    brokenPlace.place = TimeLapseChoice::Place{0, std::numeric_limits<double>::infinity(), 1};
    Prefs::setTimeLapse(choice);
    Prefs::setTimeLapse(brokenPlace);
    EXPECT_FALSE(defaults().object("timeLapse"));
}

}  // namespace
}  // namespace verdany
