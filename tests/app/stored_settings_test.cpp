// Every key of the settings file as a hand, another program or a damaged disk may leave it: each reads
// through its own declaration as a value its control offers, or as its default.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/app_prefs.h"
#include "app/updates.h"
#include "desktop/desktop_light.h"
#include "desktop/plant_time.h"
#include "desktop/prefs.h"
#include "garden/garden.h"
#include "palette/palette.h"
#include "platform/settings.h"
#include "support/temp_dir.h"
#include "timelapse-panel/choice_rules.h"

namespace verdany {
namespace {

// One text stored under a key, as it stands in the file, and what the key then reads as.
struct Stored {
    std::string text;
    DefaultsValue reads;
};

struct Key {
    std::string key;
    std::function<DefaultsValue(const Settings&)> read;
    std::vector<Stored> cases;
};

template <class T>
std::function<DefaultsValue(const Settings&)> reader(const Setting<T>& setting) {
    return [setting](const Settings& settings) { return DefaultsValue(settings.get(setting)); };
}

// The texts that no number setting takes: reals past the range of a double (the file then does not read
// as JSON and is set aside), texts, lists, data, null.
std::vector<Stored> refused(DefaultsValue fallback) {
    std::vector<Stored> cases;
    for (const char* text : {"1e999", "-1e999", "\"1\"", "[\"1\"]", "{\"data\":\"AAAA\"}", "null", "{}"})
        cases.push_back({text, fallback});
    return cases;
}

// A real setting: the largest and smallest reals and the smallest above 0 are held to the bounds, an
// integer that no real holds exactly is refused, true reads as 1.
Key real(const Setting<double>& setting, double least, double most) {
    Key key{setting.key, reader(setting), refused(setting.fallbackValue())};
    const auto held = [&](double value) { return DefaultsValue(setting.limits(value)); };
    EXPECT_EQ(setting.limits(-1e308), least) << setting.key;
    EXPECT_EQ(setting.limits(1e308), most) << setting.key;
    key.cases.push_back({"1e308", DefaultsValue(most)});
    key.cases.push_back({"-1e308", DefaultsValue(least)});
    key.cases.push_back({"5e-324", held(5e-324)});
    key.cases.push_back({"9223372036854775807", DefaultsValue(setting.fallbackValue())});
    key.cases.push_back({"true", held(1)});
    return key;
}

// An integer setting: the largest and smallest integers are held to the bounds, a real with a fraction
// or past the integers is refused.
Key integer(const Setting<int64_t>& setting, int64_t least, int64_t most) {
    Key key{setting.key, reader(setting), refused(setting.fallbackValue())};
    key.cases.push_back({"9223372036854775807", DefaultsValue(most)});
    key.cases.push_back({"-9223372036854775808", DefaultsValue(least)});
    key.cases.push_back({"18446744073709551615", DefaultsValue(setting.fallbackValue())});
    key.cases.push_back({"1e308", DefaultsValue(setting.fallbackValue())});
    key.cases.push_back({"2.5", DefaultsValue(setting.fallbackValue())});
    return key;
}

// A switch: only true, false, 0 and 1.
Key flag(const Setting<bool>& setting) {
    Key key{setting.key, reader(setting), refused(setting.fallbackValue())};
    key.cases.push_back({"2", DefaultsValue(setting.fallbackValue())});
    key.cases.push_back({"0", DefaultsValue(false)});
    key.cases.push_back({"\"true\"", DefaultsValue(setting.fallbackValue())});
    return key;
}

// A text: a number, a list or a switch reads as the default, a long text as itself (its readers
// check what it says).
Key text(const Setting<std::string>& setting) {
    const DefaultsValue fallback(setting.fallbackValue());
    Key key{setting.key, reader(setting), {{"1e308", fallback}, {"[\"a\"]", fallback}, {"true", fallback}}};
    const std::string longText(100000, 'x');
    key.cases.push_back({"\"" + longText + "\"", DefaultsValue(longText)});
    return key;
}

std::vector<Key> everyKey() {
    const int64_t lastSpeed = Speed::count - 1;
    return {
        integer(Prefs::speed, 0, lastSpeed),
        integer(Prefs::lastRunning, 1, lastSpeed),
        flag(Prefs::retina),
        flag(Prefs::finderIcons),
        integer(Prefs::turboBack, -1, lastSpeed),
        flag(Prefs::infoTips),
        real(Prefs::plantSize, 0.75, 2),
        real(Prefs::quota, 0, 0.7),
        real(Prefs::foreignShade, 0, 1),
        real(Prefs::foreignSpace, 0, 1),
        real(Prefs::iconLight, 0, 1),
        real(Prefs::maxFps, 0, 4),
        real(Prefs::slowSteps, 4, 48),
        real(Prefs::severitaVera, 0, 1),
        integer(PlantTime::turboCyclesSetting, 0, Turbo::cycles),
        real(PlantTime::turboLastSetting, -1e308, 1e308),
        real(PlantTime::cycleRemainingSetting, 0, Speed::naturalSeconds),
        real(PlantTime::fastStartUntilSetting, -1e308, 1e308),
        real(Updates::bannerAfterSetting, -1e308, 1e308),
        text(DesktopLight::sunSetting),
        flag(gardenHideLeaves),
        text(paletteTopLeft),
        text(Updates::bannerVersionSetting),
        text(AppPrefs::languageSetting),
        {AppPrefs::languagesSetting.key,
         reader(AppPrefs::languagesSetting),
         {{"1e308", DefaultsValue(std::vector<std::string>{})},
          {"[1, 2]", DefaultsValue(std::vector<std::string>{})},
          {"\"en\"", DefaultsValue(std::vector<std::string>{})}}},
        {AppPrefs::timeLapseSetting.key,
         reader(AppPrefs::timeLapseSetting),
         {{"\"AAAA\"", DefaultsValue(DefaultsData{})}, {"{\"data\": 7}", DefaultsValue(DefaultsData{})}}},
    };
}

TEST(StoredSettingsTest, EveryKeyReadsAsAValueItsControlOffersOrAsItsDefault) {
    verdany::test::TempDir dir;
    const std::filesystem::path file = dir / "impostazioni.json";
    for (const Key& key : everyKey()) {
        for (const Stored& stored : key.cases) {
            std::ofstream(file, std::ios::trunc) << "{\"" << key.key << "\": " << stored.text << "}";
            const Settings settings(file);
            EXPECT_EQ(key.read(settings), stored.reads) << key.key << " = " << stored.text.substr(0, 40);
        }
    }
}

// The choices of the lists the developer panel offers: a number between two reads as the nearer.
TEST(StoredSettingsTest, ASettingOfferedAsAListReadsAsTheNearestEntry) {
    struct Row {
        Setting<double> setting;
        double stored;
        double reads;
    };
    const Row rows[] = {
        {Prefs::maxFps, 3.2, 4},
        {Prefs::maxFps, 0.4, 0},
        {Prefs::maxFps, 0.6, 1},
        {Prefs::maxFps, 1.5, 1},
        {Prefs::slowSteps, 1e9, 48},
        {Prefs::slowSteps, 13, 12},
        {Prefs::slowSteps, 0, 4},
        {Prefs::plantSize, 1.1, 1.1},
        // Values that no file can hold, from a caller that stored them without the settings' own check.
        {Prefs::plantSize, std::numeric_limits<double>::infinity(), 1.25},
        {Prefs::plantSize, std::nan(""), 1.25},
        {Prefs::maxFps, -std::numeric_limits<double>::infinity(), 0},
    };
    for (const Row& row : rows) {
        const DefaultsValue stored(row.stored);
        EXPECT_EQ(row.setting.from(&stored), row.reads) << row.setting.key << " = " << row.stored;
    }
}

// The time-lapse choice is one document under one key; the panel reads it held to what it offers.
TEST(StoredSettingsTest, TheTimeLapseChoiceIsHeldToWhatThePanelOffers) {
    verdany::test::TempDir dir;
    Settings settings(dir / "impostazioni.json");
    const std::string stored =
        R"({"seconds": 1000000000000, "place": {"x": 1e308, "y": -1e308, "zoom": 1e-300},)"
        R"( "sideDegrees": 1e308, "color": 99, "format": "1:1"})";
    settings.setObject(AppPrefs::timeLapseSetting.key, DefaultsData(stored.begin(), stored.end()));
    const TimeLapseChoice choice = choice_rules::clamped(AppPrefs::timeLapse(settings));
    EXPECT_EQ(choice.seconds, choice_rules::maxSeconds);
    ASSERT_TRUE(choice.place);
    EXPECT_EQ(*choice.place, (TimeLapseChoice::Place{0.5, -0.5, choice_rules::minZoom}));
    ASSERT_TRUE(choice.sideDegrees);
    EXPECT_LE(std::abs(*choice.sideDegrees), 180);
    EXPECT_EQ(choice.color, 0);
    EXPECT_EQ(choice.format, "1:1");
}

}  // namespace
}  // namespace verdany
