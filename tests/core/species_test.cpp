/*
 * Pins the species presets: their order, ids and names, how they are looked up, how scaling
 * changes them, and selected values of the presets derived from others. The tests read shared
 * presets through accessors such as Species::abete(), and scaled() returns a changed copy and
 * leaves its source alone. The expected values are written out as literals, so a deliberate change
 * to a preset has to be repeated here.
 */
#include <gtest/gtest.h>

#include "core/species.h"

namespace verdany {
namespace {

// The ids are crossed: "latifogliaB" belongs to the preset named Latifoglia, and "latifoglia" to
// Latifoglia del Nord. Aligning an id with its name would make a lookup by id return the other
// tree.
TEST(SpeciesTest, PresetsComeInTheirFixedOrderWithCrossedBroadleafIds) {
    const auto& presets = Species::presets();
    std::vector<std::pair<std::string, std::string>> idsAndNames;
    for (const Species& s : presets) idsAndNames.emplace_back(s.id, s.name);
    const std::vector<std::pair<std::string, std::string>> expected{{"latifogliaB", "Latifoglia"},
                                                                    {"ficus", "Ficus"},
                                                                    {"edera", "Edera"},
                                                                    {"prunus", "Prunus"},
                                                                    {"abete", "Abete"},
                                                                    {"bonsai", "Bonsai (ficus)"},
                                                                    {"bonsai-b", "Bonsai (ficus-B)"},
                                                                    {"latifoglia", "Latifoglia del Nord"},
                                                                    {"yucca", "Yucca"}};
    EXPECT_EQ(idsAndNames, expected);
}

TEST(SpeciesTest, LookupByIdNameAndFormerName) {
    struct Row {
        const char* query;
        bool byName;
        const char* expectedName;  // nullptr: no preset
    };
    // Ids and names are separate and case-sensitive: "Bonsai" is no id, and "latifoglia" is no
    // name. The same word can lead to different presets: "latifogliaB" as an id finds Latifoglia,
    // while "LatifogliaB" as a former name finds Latifoglia del Nord.
    const Row rows[] = {
        {"latifoglia", false, "Latifoglia del Nord"},
        {"latifogliaB", false, "Latifoglia"},
        {"bonsai-b", false, "Bonsai (ficus-B)"},
        {"Bonsai", false, nullptr},
        {"Conifera", true, "Abete"},
        {"Tappezzante", true, "Edera"},
        {"LatifogliaB", true, "Latifoglia del Nord"},
        {"Latifoglia", true, "Latifoglia"},
        {"latifoglia", true, nullptr},
        {"Yucca", true, "Yucca"},
    };
    for (const Row& row : rows) {
        auto found = row.byName ? Species::presetNamed(row.query) : Species::preset(row.query);
        if (row.expectedName) {
            // Stops the test before an empty result is dereferenced on the next line.
            ASSERT_TRUE(found) << row.query;
            EXPECT_EQ(found->name, row.expectedName) << row.query;
        } else {
            EXPECT_FALSE(found) << row.query;
        }
    }
}

TEST(SpeciesTest, ScalingChangesOnlyTheLengths) {
    const Species& s = Species::abete();
    // Doubling gives 20 from an internode length of 10 and 920 from a height of 460. Angles, rates
    // and the look are no lengths and stay as they are.
    const Species twice = s.scaled(2);
    EXPECT_DOUBLE_EQ(twice.internodeLength, 20);
    EXPECT_DOUBLE_EQ(twice.height, 920);
    EXPECT_DOUBLE_EQ(twice.crownWidth, 600);
    EXPECT_DOUBLE_EQ(twice.leafSize, 4.8);
    EXPECT_DOUBLE_EQ(twice.tipWidth, 1.8);
    EXPECT_EQ(twice.scale, 2.0);
    EXPECT_EQ(twice.look, s.look);
    EXPECT_EQ(twice.branchAngle, s.branchAngle);
    EXPECT_EQ(twice.ringRate, s.ringRate);
    // The factor is recorded on the copy alone; the preset it came from still has no scale.
    EXPECT_FALSE(s.scale);
}

// The derived presets copy another preset and change a few fields; these are the values that show
// each derivation took the right source and the right changes.
TEST(SpeciesTest, DerivedPresetsTakeTheirSourcesAndChanges) {
    const Species& latifoglia = Species::latifoglia();
    EXPECT_TRUE(latifoglia.formerNames.empty());
    // These settings are optional, and the check is that they are absent, which differs from being
    // present with a value of zero.
    EXPECT_FALSE(latifoglia.crownLimit);
    EXPECT_FALSE(latifoglia.crowdShed);
    EXPECT_FALSE(latifoglia.outerLeaves);
    EXPECT_EQ(latifoglia.spurRatio, 0.3);
    EXPECT_EQ(latifoglia.adultVigorGain, 2.0);
    EXPECT_EQ(latifoglia.ageGrowth, 0.6);
    EXPECT_EQ(latifoglia.look.barkYoung, (RGB{0.47, 0.36, 0.23}));

    const Species& ficus = Species::ficus();
    EXPECT_FALSE(ficus.bloom);
    EXPECT_EQ(ficus.crownLift, 0.45);
    EXPECT_EQ(ficus.leafSize, 3.6);
    EXPECT_EQ(ficus.look.shape, LeafShape::elliptic);
    EXPECT_EQ(ficus.look.barkOld, (RGB{0.88, 0.81, 0.67}));
    EXPECT_EQ(ficus.look.barkTintOverride, 0.85);
    EXPECT_EQ(ficus.rootsLeafExponent, 1.089);
    EXPECT_EQ(ficus.pace, 1.2);

    const Species& bonsaiB = Species::bonsaiB();
    EXPECT_EQ(bonsaiB.apicalDominance, 0.25);
    EXPECT_FALSE(bonsaiB.crownLimit);
    EXPECT_EQ(bonsaiB.lowVigor, 1.35);
    EXPECT_EQ(bonsaiB.look.leafScale, 1.2);
    EXPECT_EQ(bonsaiB.oldWoodHeight, 0.4);
    // The ASSERT guards the access below. The shade of 1.0 here and 2.0 in the last preset of this
    // test tells apart two sets of outer leaves that a wrong source would mix up.
    ASSERT_TRUE(bonsaiB.outerLeaves);
    EXPECT_EQ(bonsaiB.outerLeaves->shade, 1.0);

    const Species& nord = Species::latifogliaB();
    // Both optional groups must be present before their fields are read, so their absence ends the
    // test instead of dereferencing an empty value.
    ASSERT_TRUE(nord.crowdShed);
    EXPECT_EQ(nord.crowdShed->inner, 0.78);
    EXPECT_EQ(nord.crowdShed->perCycle, 4);
    ASSERT_TRUE(nord.outerLeaves);
    EXPECT_EQ(nord.outerLeaves->shade, 2.0);
}

TEST(SpeciesTest, HabitsAndTheirParameters) {
    // Comparing with default-constructed parameters ties these presets to the defaults of Ivy,
    // Rosette and Bloom: changing a default changes the plant, and overriding one in the preset
    // fails here.
    EXPECT_EQ(Species::edera().ivy(), Ivy());
    EXPECT_EQ(Species::yucca().rosette(), Rosette());
    EXPECT_EQ(Species::prunus().bloom, Bloom());
    // A species of another habit has no ivy parameters, so callers must test the result before
    // using it.
    EXPECT_FALSE(Species::prunus().ivy());
    EXPECT_TRUE(Species::abete().habit.dropsLeaves());
    EXPECT_FALSE(Species::edera().habit.shedsBranches());
    EXPECT_FALSE(Species::yucca().habit.dropsLeaves());
    // For edera both solid and ringRate test as false, unlike abete, whose ringRate is compared as
    // a value in the scaling test.
    EXPECT_FALSE(Species::edera().solid);
    EXPECT_FALSE(Species::edera().ringRate);
    EXPECT_EQ(Species::abete().look.twig, (Twig{RGB{0.4, 0.62, 0.3}, RGB{0.2, 0.3, 0.15}, 3, 5}));
}

}  // namespace
}  // namespace verdany
