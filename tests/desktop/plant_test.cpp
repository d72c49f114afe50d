/*
 * Checks a plant by itself: its fresh state, the card computed from its growth model and pot, the
 * damage and pot texts, and its name. The tests write straight into the model and then call
 * makeInfo() or the text functions, so they see values derived from the model as it stands at that
 * moment. The expected texts are Italian, the language used when no translation is set. The
 * translation is shared state, so the test that replaces it puts the empty one back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/c_format.h"
#include "desktop/plant_fixtures.h"
#include "platform/localization.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

class PlantTest : public ::testing::Test {
protected:
    verdany::test::TempDir dir_;
    // Declared after dir_, which its initializer needs and which must outlive it. The 7 is the
    // number that appears in the default name.
    std::shared_ptr<Plant> plant_ = test::plantIn(dir_ / "abcdefghjk", 7);
};

TEST_F(PlantTest, ANewPlantStartsWithTheEmptyCard) {
    const PlantInfo& info = plant_->info();
    EXPECT_EQ(info, PlantInfo{});
    EXPECT_EQ(info.crowding, 1);
    EXPECT_EQ(info.text, "");
    EXPECT_TRUE(plant_->unsaved);
    EXPECT_TRUE(plant_->shown.viewRect.isNull());
    EXPECT_EQ(plant_->shown.clock.frozenProgress, 1.0);
    EXPECT_EQ(plant_->shown.clock.lastProgress, -1);
    EXPECT_EQ(plant_->shown.clock.cycleDuration, 10);
    EXPECT_EQ(plant_->pot(), PotKind::standard());
    EXPECT_EQ(plant_->shown.base, plant_->growth.model.base);
    // Comparing the encoded forms covers the whole model, not just the fields named above.
    EXPECT_EQ(plant_->shown.view.made().encode(), plant_->growth.model.encode());
}

TEST_F(PlantTest, TheCardReadsTheModelAndThePot) {
    GrowthModel& m = plant_->growth.model;
    m.cycle = 200;
    m.days = 80;
    m.crowding = 0.75;
    m.care.water = 0.35;
    m.care.nutrients = 0.2;
    m.care.thirst = 0.5;
    m.care.severity = 0.6;
    m.care.dryDays = 2;
    m.care.riseDays = 8;
    m.care.automatic = true;
    // The values are positional and reappear in the expected text: 5 live nodes, 7 buds, 2 latent,
    // 4 leaves, 1 shoot, 0 dead branches, 3 dry buds, then light 12.34, vigour 2.5 and reserve
    // 0.75.
    m.last = CycleStats{5, 7, 2, 4, 1, 0, 3, 12.34, 2.5, 0.75, 0};
    m.potCapacity = 11.66;
    m.roots = 11.66 * 0.9;
    // Cracked at step 190 and read at step 200: ten steps on, the crack is at 0.5.
    m.potCrackedAt = 190;
    // front() on an empty vector is undefined, so the test stops here if the model has no nodes.
    ASSERT_FALSE(m.nodes.empty());
    m.nodes.front().width = 6.4;

    const PlantInfo info = plant_->makeInfo({1440, 900}, 24);
    EXPECT_EQ(info.cycle, 200);
    EXPECT_EQ(info.speciesID, "latifogliaB");
    EXPECT_EQ(info.alive, m.alive());
    EXPECT_EQ(info.days, 80);
    EXPECT_EQ(info.water, 0.35);
    EXPECT_EQ(info.severity, 0.6);
    EXPECT_TRUE(info.automatic);
    EXPECT_EQ(info.crowding, 0.75);
    EXPECT_NEAR(info.potFill, 0.9, 1e-12);
    EXPECT_NEAR(info.potCrack, 0.5, 1e-9);
    EXPECT_TRUE(info.potCracked);
    EXPECT_FALSE(info.potBroken);
    EXPECT_EQ(info.trunk, 6.4);

    // The severity of 0.6 is the most that can fall, 60 %, and half of that has fallen so far. One
    // decimal turns 12.34 into 12.3 and 0.75 into 0.8. Figures that depend on the species or the
    // care formula are computed from the model, so tuning them does not break the text.
    const std::string expected =
        "Nodi vivi 5 (creati " + std::to_string(m.nodes.size()) +
        "), gemme 7 (latenti 2), foglie 4\n"
        "Germogli nel passo 1, rami secchi 0\n"
        "Luce raccolta 12.3, vigore 2.5 (riserva 0.8)\n" +
        cFormat("Cura ×%.2f, sete 0.50; Foglie cadute 30 %% (al massimo 60 %%), gemme secche 3\n",
                m.care.vigorMultiplier()) +
        "Copertura della Scrivania 0 %, libertà da adulta 0.75\n" +
        cFormat("Chioma tipica ×%.2f, scala 1.00; base 200, 170 pt\n",
                m.species.ageGrowth * std::log(2.0) + 1) +
        "Vaso Terracotta medio: radici 90 %, crepato dal passo 190 (crepe 50 %); tronco 6 pt (ci sta fino a "
        "42)";
    EXPECT_EQ(info.text, expected);
}

TEST_F(PlantTest, DamageAndPotTextsFollowTheModel) {
    struct Row {
        const char* name;
        // A plain function pointer, so the rows' lambdas cannot capture anything.
        void (*set)(GrowthModel&);
        const char* damage;
        const char* pot;
    };
    const Row rows[] = {
        {"healthy", [](GrowthModel& m) { m.care.severity = 0; }, "Danni: no (severità 0)", "integro"},
        {"gentle thirst",
         [](GrowthModel& m) {
             // With 1 in dryDays against 2 in riseDays the loss has already reached its cap, 40 %
             // of 40 %.
             m.care.severity = 0.4;
             m.care.dryDays = 1;
             m.care.riseDays = 2;
         },
         "Foglie cadute 40 % (al massimo 40 %)", "integro"},
        {"dead and potless",
         [](GrowthModel& m) {
             // Death outranks the severity in the damage text, and a missing pot outranks a broken
             // one.
             m.dead = true;
             m.potless = true;
             m.potBroken = true;
         },
         "MORTA (gemme tutte secche)", "senza vaso (nella zolla)"},
        {"broken pot",
         [](GrowthModel& m) {
             m.care.severity = 0;
             // Broken and cracked at once: the text names only the break.
             m.potBroken = true;
             m.potCrackedAt = 3;
         },
         "Danni: no (severità 0)", "rotto"},
    };
    for (const Row& row : rows) {
        GrowthModel m = test::broadleaf();
        row.set(m);
        EXPECT_EQ(damageText(m), row.damage) << row.name;
        EXPECT_EQ(potText(m, m.potCrackProgress()), row.pot) << row.name;
    }
}

TEST_F(PlantTest, AStumpCutAtTheBaseHasNoTrunk) {
    // The node keeps its width and is merely marked as removed, so the trunk must look at the mark
    // before the width.
    plant_->growth.model.nodes.front().removed = true;
    EXPECT_EQ(plant_->makeInfo({1440, 900}, 24).trunk, 0);
}

TEST_F(PlantTest, TheDefaultNameIsTheLocalizedSpeciesAndTheNumber) {
    EXPECT_EQ(plant_->defaultName(), "Latifoglia 7");
    // The same plant changes its name at once, so the species is translated at each call and not
    // stored when the plant is made.
    Localization::setCurrent(Localization(std::map<std::string, std::string>{{"Latifoglia", "Broadleaf"}}));
    EXPECT_EQ(plant_->defaultName(), "Broadleaf 7");
    plant_->customName = "Ugo";
    EXPECT_EQ(plant_->shownName(), "Ugo");
    // The translation is global; left in place, it would reach the tests that run after this one.
    Localization::setCurrent(Localization());
}

}  // namespace
}  // namespace verdany
