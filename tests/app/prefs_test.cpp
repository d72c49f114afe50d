/*
 * Checks how preferences come back from a settings object on a temporary path: the defaults of an
 * empty domain, the language with its companion key, and the time-lapse choice kept as bytes under
 * one key. The tests write either through the AppPrefs setters or straight to a raw key, then read
 * through the typed getters, so malformed values can get in as well. Each test has a fixture of
 * its own, so nothing stored by one reaches another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/app_prefs.h"
#include "desktop/prefs.h"
#include "platform/settings.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

class PrefsTest : public ::testing::Test {
protected:
    // Stores the text as DefaultsData, the type the time-lapse key is read as, so that a refusal
    // comes from the content and not from the kind of value.
    void storeBytes(const std::string& key, const std::string& text) {
        settings.setObject(key, DefaultsData(text.begin(), text.end()));
    }

    // Must stand before `settings`: members are initialised in order and the settings path is
    // built from this one. Destruction runs the other way, so the settings go first.
    verdany::test::TempDir dir_;
    Settings settings{dir_ / "impostazioni.json"};
};

TEST_F(PrefsTest, AnEmptyDomainReadsEveryDefault) {
    EXPECT_EQ(settings.get(Prefs::speed), 6) << "the natural speed";
    EXPECT_EQ(settings.get(Prefs::lastRunning), 6);
    EXPECT_TRUE(settings.get(Prefs::retina));
    EXPECT_TRUE(settings.get(Prefs::finderIcons));
    EXPECT_EQ(settings.get(Prefs::turboBack), -1);
    EXPECT_TRUE(settings.get(Prefs::infoTips));
    EXPECT_EQ(AppPrefs::language(settings), AppLanguage::system);
    EXPECT_EQ(AppPrefs::timeLapse(settings), TimeLapseChoice{});
    const std::pair<Setting<double>, double> doubles[] = {
        {Prefs::plantSize, 1.25}, {Prefs::quota, 0},  {Prefs::foreignShade, 0.5}, {Prefs::foreignSpace, 0.6},
        {Prefs::iconLight, 0.25}, {Prefs::maxFps, 0}, {Prefs::slowSteps, 12},     {Prefs::severitaVera, 1},
    };
    for (auto [setting, value] : doubles) EXPECT_EQ(settings.get(setting), value) << setting.key;
    EXPECT_EQ(settings.object("speed"), std::nullopt);  // reading writes nothing back
}

TEST_F(PrefsTest, TheLanguageIsStoredWithTheMatchingLanguageOrder) {
    AppPrefs::setLanguage(settings, AppLanguage::english);
    EXPECT_EQ(settings.get(AppPrefs::languageSetting), "en");
    EXPECT_EQ(settings.object("AppleLanguages"), DefaultsValue(std::vector<std::string>{"en"}));
    EXPECT_EQ(AppPrefs::language(settings), AppLanguage::english);

    AppPrefs::setLanguage(settings, AppLanguage::italian);
    EXPECT_EQ(settings.get(AppPrefs::languageSetting), "it");
    EXPECT_EQ(settings.object("AppleLanguages"), DefaultsValue(std::vector<std::string>{"it"}));
    EXPECT_EQ(AppPrefs::language(settings), AppLanguage::italian);

    // Going back to the system removes the language list instead of leaving the "it" of the step
    // before beside a choice that no longer asks for Italian.
    AppPrefs::setLanguage(settings, AppLanguage::system);
    EXPECT_EQ(settings.object("lingua"), DefaultsValue(std::string()));
    EXPECT_FALSE(settings.object("AppleLanguages"));
    EXPECT_EQ(AppPrefs::language(settings), AppLanguage::system);

    // One text that names no offered language and one value of the wrong type: neither is an
    // error, both read as the system's language.
    for (const DefaultsValue& odd : {DefaultsValue(std::string("fr")), DefaultsValue(int64_t{1})}) {
        settings.setObject("lingua", odd);
        EXPECT_EQ(AppPrefs::language(settings), AppLanguage::system);
    }
}

TEST_F(PrefsTest, TheTimeLapseChoiceRoundTripsWhole) {
    // A field lost in encoding or decoding shows only where its value differs from the default:
    // 16:9 against 9:16, 30 against 15, picture against color, the clock off against on.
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
    AppPrefs::setTimeLapse(settings, choice);
    EXPECT_EQ(AppPrefs::timeLapse(settings), choice);
    ASSERT_FALSE(settings.get(AppPrefs::timeLapseSetting).empty());

    // The default must replace the former choice as a whole. A place or a picture path left over
    // from it would break the equality.
    AppPrefs::setTimeLapse(settings, TimeLapseChoice{});
    EXPECT_EQ(AppPrefs::timeLapse(settings), TimeLapseChoice{});
}

TEST_F(PrefsTest, AnUnreadableTimeLapseChoiceReadsAsTheDefault) {
    // The checks below pin some of the defaults by value, so that comparing with `fallback` in the
    // loop means something definite.
    const TimeLapseChoice fallback;
    EXPECT_EQ(fallback.format, "9:16");
    EXPECT_EQ(fallback.seconds, 15);
    EXPECT_EQ(fallback.backdrop, TimeLapseChoice::Backdrop::color);
    EXPECT_TRUE(fallback.clock);
    // The last three rows carry a valid 16:9, yet must read as 9:16: one bad or missing part
    // discards the whole document, not just its own field.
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
        EXPECT_EQ(AppPrefs::timeLapse(settings), fallback) << name;
    }
    settings.setObject("timeLapse", std::string(R"({"format":"16:9"})"));
    EXPECT_EQ(AppPrefs::timeLapse(settings), fallback) << "a string is not data";
}

TEST_F(PrefsTest, AChoiceThatCannotBeEncodedRemovesTheStoredOne) {
    TimeLapseChoice choice;
    // Differs from the default 15, so a stored choice that was wrongly left in place can be told
    // from an absent one.
    choice.seconds = 60;
    AppPrefs::setTimeLapse(settings, choice);
    ASSERT_EQ(AppPrefs::timeLapse(settings).seconds, 60);
    // JSON has no number for NaN or infinity, so a choice holding either cannot be written.
    for (double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // Stored again in each round because the round before removed it; otherwise the second
        // value would start from an absent key and prove nothing.
        AppPrefs::setTimeLapse(settings, choice);
        TimeLapseChoice broken = choice;
        broken.sideDegrees = odd;
        AppPrefs::setTimeLapse(settings, broken);
        EXPECT_FALSE(settings.object("timeLapse"));
        EXPECT_EQ(AppPrefs::timeLapse(settings), TimeLapseChoice{});
    }
    // The same rule for a number nested in the optional place, where only y is infinite.
    TimeLapseChoice brokenPlace;
    brokenPlace.place = TimeLapseChoice::Place{0, std::numeric_limits<double>::infinity(), 1};
    AppPrefs::setTimeLapse(settings, choice);
    AppPrefs::setTimeLapse(settings, brokenPlace);
    EXPECT_FALSE(settings.object("timeLapse"));
}

}  // namespace
}  // namespace verdany
