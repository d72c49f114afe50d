#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/app_prefs.h"
#include "desktop/prefs.h"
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
    EXPECT_EQ(Prefs::speed.get(), 1);
    EXPECT_EQ(Prefs::lastRunning.get(), 1);
    EXPECT_TRUE(Prefs::retina.get());
    EXPECT_TRUE(Prefs::finderIcons.get());
    EXPECT_EQ(Prefs::turboBack.get(), -1);
    EXPECT_TRUE(Prefs::infoTips.get());
    EXPECT_EQ(AppPrefs::language(), AppLanguage::system);
    EXPECT_EQ(AppPrefs::timeLapse(), TimeLapseChoice{});
    const std::pair<Setting<double>, double> doubles[] = {
        {Prefs::plantSize, 1.25}, {Prefs::quota, 0},  {Prefs::foreignShade, 0.5}, {Prefs::foreignSpace, 0.6},
        {Prefs::iconLight, 0.25}, {Prefs::maxFps, 0}, {Prefs::slowSteps, 12},     {Prefs::severitaVera, 1},
    };
    for (auto [setting, value] : doubles) EXPECT_EQ(setting.get(), value) << setting.key;
    EXPECT_EQ(defaults().object("speed"), std::nullopt);  // reading writes nothing back
}

TEST_F(PrefsTest, TheLanguageIsStoredWithTheMatchingLanguageOrder) {
    AppPrefs::setLanguage(AppLanguage::english);
    EXPECT_EQ(defaults().string("lingua"), "en");
    EXPECT_EQ(defaults().object("AppleLanguages"), DefaultsValue(std::vector<std::string>{"en"}));
    EXPECT_EQ(AppPrefs::language(), AppLanguage::english);

    AppPrefs::setLanguage(AppLanguage::italian);
    EXPECT_EQ(defaults().string("lingua"), "it");
    EXPECT_EQ(defaults().object("AppleLanguages"), DefaultsValue(std::vector<std::string>{"it"}));
    EXPECT_EQ(AppPrefs::language(), AppLanguage::italian);

    AppPrefs::setLanguage(AppLanguage::system);
    EXPECT_EQ(defaults().string("lingua"), "");
    EXPECT_FALSE(defaults().object("AppleLanguages"));
    EXPECT_EQ(AppPrefs::language(), AppLanguage::system);

    for (const DefaultsValue& odd : {DefaultsValue(std::string("fr")), DefaultsValue(int64_t{1})}) {
        defaults().set("lingua", odd);
        EXPECT_EQ(AppPrefs::language(), AppLanguage::system);
    }
}

TEST_F(PrefsTest, TheTimeLapseChoiceRoundTripsWhole) {
    TimeLapseChoice choice;
    choice.format = "16:9";
    choice.seconds = 30;
    choice.backdrop = TimeLapseChoice::Backdrop::picture;
    choice.color = 2;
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
    AppPrefs::setTimeLapse(choice);
    EXPECT_EQ(AppPrefs::timeLapse(), choice);
    ASSERT_TRUE(defaults().data("timeLapse"));

    AppPrefs::setTimeLapse(TimeLapseChoice{});
    EXPECT_EQ(AppPrefs::timeLapse(), TimeLapseChoice{});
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
        {"a place without its zoom", R"({"format": "16:9", "place": {"x": 0.1, "y": 0.2}})"},
        {"unknown case", R"({"format":"16:9","seconds":15,"backdrop":"neon","color":0,"desktopPicture":true,)"
                         R"("icons":"none","names":false,"side":"current","clock":true})"},
        {"wrong type",
         R"({"format":"16:9","seconds":"15","backdrop":"color","color":0,"desktopPicture":true,)"
         R"("icons":"none","names":false,"side":"current","clock":true})"},
    };
    for (const auto& [name, text] : rows) {
        storeBytes("timeLapse", text);
        EXPECT_EQ(AppPrefs::timeLapse(), fallback) << name;
    }
    defaults().set("timeLapse", std::string(R"({"format":"16:9"})"));
    EXPECT_EQ(AppPrefs::timeLapse(), fallback) << "a string is not data";
}

TEST_F(PrefsTest, AChoiceThatCannotBeEncodedRemovesTheStoredOne) {
    TimeLapseChoice choice;
    choice.seconds = 60;
    AppPrefs::setTimeLapse(choice);
    ASSERT_EQ(AppPrefs::timeLapse().seconds, 60);
    for (double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        AppPrefs::setTimeLapse(choice);
        TimeLapseChoice broken = choice;
        broken.sideDegrees = odd;
        AppPrefs::setTimeLapse(broken);
        EXPECT_FALSE(defaults().object("timeLapse"));
        EXPECT_EQ(AppPrefs::timeLapse(), TimeLapseChoice{});
    }
    TimeLapseChoice brokenPlace;
    brokenPlace.place = TimeLapseChoice::Place{0, std::numeric_limits<double>::infinity(), 1};
    AppPrefs::setTimeLapse(choice);
    AppPrefs::setTimeLapse(brokenPlace);
    EXPECT_FALSE(defaults().object("timeLapse"));
}

}  // namespace
}  // namespace verdany
