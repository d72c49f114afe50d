/*
 * Checks how a typed Setting reads what the store holds under its key. An absent key or a value
 * that does not convert gives the setting's default, and reading never changes the stored value.
 * The fixture gives each test its own settings file in a temporary folder.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/settings.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

// The defaults make fallbacks visible in the table below: 1 and 1.25 differ from most stored
// numbers. For the switch a fallback and a converted true look alike, so only the rows expecting
// false prove a conversion.
constexpr Setting<int64_t> kCount{"conta", 1};
constexpr Setting<bool> kSwitch{"interruttore", true};
constexpr Setting<double> kSize{"misura", 1.25};

class SettingTest : public ::testing::Test {
protected:
    // Declared before `settings_`, so the folder exists when the settings open and outlives them.
    test::TempDir dir_;
    Settings settings_{dir_ / "impostazioni.json"};
};

TEST_F(SettingTest, AnAbsentKeyReadsAsTheDefaultAndWritesNothingBack) {
    EXPECT_EQ(settings_.get(kCount), 1);
    EXPECT_TRUE(settings_.get(kSwitch));
    EXPECT_EQ(settings_.get(kSize), 1.25);
    EXPECT_EQ(settings_.object("conta"), std::nullopt);
    EXPECT_TRUE(settings_.set(kCount, 4));
    EXPECT_EQ(settings_.get(kCount), 4);
    EXPECT_EQ(settings_.object("conta"), DefaultsValue(int64_t{4}));
    settings_.remove(kCount);
    EXPECT_EQ(settings_.get(kCount), 1);
}

// Stored values of another kind convert as a conditional cast does, or read as the default; the stored
// value stays as it is.
TEST_F(SettingTest, StoredValuesOfAnotherKindFollowTheConditionalCasts) {
    struct Row {
        const char* name;
        DefaultsValue stored;
        int64_t asCount;
        bool asSwitch;
        double asSize;
    };
    // A conversion counts only if it is exact. 2.5 has no integer, so the count falls back to 1
    // while the size reads 2.5. 9007199254740992 is 2 to the 53rd and fits a double; the next
    // integer does not, so the size falls back to 1.25.
    const Row rows[] = {
        {"integer", int64_t{3}, 3, true, 3.0},
        {"integer stored as a string", std::string("3"), 1, true, 1.25},
        {"real that is not an integer", 2.5, 1, true, 2.5},
        {"integral real", 4.0, 4, true, 4.0},
        {"real beyond any integer", 1e300, 1, true, 1e300},
        {"bool true", true, 1, true, 1.0},
        {"bool false", false, 0, false, 0.0},
        {"0 is false", int64_t{0}, 0, false, 0.0},
        {"2 is no bool", int64_t{2}, 2, true, 2.0},
        {"1.0 is true", 1.0, 1, true, 1.0},
        {"0.5 is no bool", 0.5, 1, true, 0.5},
        {"data is no number", DefaultsData{'3'}, 1, true, 1.25},
        {"integer a real holds exactly", int64_t{9007199254740992}, 9007199254740992, true,
         9007199254740992.0},
        {"integer a real cannot hold", int64_t{9007199254740993}, 9007199254740993, true, 1.25},
        {"largest integer", std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(), true,
         1.25},
        {"list", std::vector<std::string>{"2"}, 1, true, 1.25},
    };
    for (const Row& row : rows) {
        // Clearing first keeps a refused setObject from passing on the previous row's value.
        settings_.removeAll();
        for (const char* key : {"conta", "interruttore", "misura"}) settings_.setObject(key, row.stored);
        EXPECT_EQ(settings_.get(kCount), row.asCount) << row.name;
        EXPECT_EQ(settings_.get(kSwitch), row.asSwitch) << row.name;
        EXPECT_EQ(settings_.get(kSize), row.asSize) << row.name;
        EXPECT_EQ(settings_.object("conta"), row.stored) << row.name << ": the stored value stays";
    }
}

}  // namespace
}  // namespace verdany
