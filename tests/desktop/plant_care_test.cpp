// The care settings of the plants: automatic care and gentle mode for all plants as quiet edits with one
// log line, and a care change or a full dose for the selected plant as an edit of its own.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/growth_event.h"
#include "desktop/light_fixture.h"
#include "desktop/plant_care.h"
#include "desktop/prefs.h"
#include "platform/main_thread.h"

namespace verdany {
namespace {

// The search resumes one character after each hit, so overlapping hits count as well: "aa" is
// found twice in "aaa". The part must not be empty, since an empty one matches at each position.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class PlantCareTest : public test::DesktopTest {
protected:
    // The order follows the dependencies: the base fixture first, because quietLight dereferences
    // its scenes and time, then the light, which the care is built on.
    void SetUp() override {
        test::DesktopTest::SetUp();
        light = test::quietLight(*this);
        care = std::make_unique<PlantCare>(
            PlantCare::Services{.desk = desk, .scenes = *scenes, .light = *light, .settings = settings});
    }
    // Work in flight is finished while the objects it may use still exist. The care then goes
    // before the light it was given, and both go before the base fixture.
    void TearDown() override {
        settle();
        care.reset();
        light.reset();
        test::DesktopTest::TearDown();
    }

    // Every quiet edit in flight has changed its model and installed its card: the marker handed to the
    // main thread after the work queue drained runs after their hand-backs.
    void settleCards() {
        settle();
        bool done = false;
        onMainThread([&done] { done = true; });
        ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
    }

    // A plant whose model and card say `severity`.
    std::shared_ptr<Plant> plantWith(double severity) {
        auto plant = addPlant(1.0);
        // The severity is set twice because no cycle runs here to carry it from the model to the
        // card, and the cases read both.
        plant->growth.model.care.severity = severity;
        PlantInfo info;
        info.severity = severity;
        plant->setInfo(info);
        return plant;
    }

    std::unique_ptr<DesktopLight> light;
    std::unique_ptr<PlantCare> care;
};

TEST_F(PlantCareTest, AutomaticCareReachesEveryPlantQuietlyWithOneLogLine) {
    auto plants = {plantWith(1), plantWith(1), plantWith(1)};
    const std::string out = logged([&] {
        care->setAutoCare(true);
        // Quiet edits hold back no growth cycle.
        EXPECT_EQ(jobs.count(), 0);
        settleCards();
    });
    EXPECT_EQ(count(out, "cura automatica: sì (tutte le piante)"), 1u) << out;
    // The shorter text would also match a line written for a single plant, so one hit in all shows
    // that the three plants share one line.
    EXPECT_EQ(count(out, "cura automatica"), 1u) << out;
    for (const auto& plant : plants) {
        EXPECT_TRUE(plant->growth.model.care.automatic);
        EXPECT_TRUE(plant->info().automatic);
        // No new scene: the clock of the finished cycle is untouched.
        EXPECT_FALSE(plant->shown.clock.frozenProgress);
    }
    EXPECT_TRUE(care->autoCareOn());

    care->setAutoCare(false);
    settleCards();
    EXPECT_FALSE(care->autoCareOn());
}

TEST_F(PlantCareTest, WithoutPlantsNeitherSwitchIsOnAndTheSelectedPlantsCareDoesNothing) {
    // An empty desk needs its own answer: a plain check that all plants are automatic, or all
    // gentle, would be true with no plants at all.
    EXPECT_FALSE(care->autoCareOn());
    EXPECT_FALSE(care->gentleOn());
    const std::string out = logged([&] {
        care->care(true);
        care->setCare("acqua 0.5", [](Care& c) { c.water = 0.5; });
    });
    EXPECT_EQ(jobs.count(), 0);
    EXPECT_EQ(out, "");
}

TEST_F(PlantCareTest, GentleModeOffGivesBackTheLargestSeverityItPutAside) {
    auto plants = {plantWith(0.5), plantWith(1.0), plantWith(0.8)};
    // A stale value that the switch must replace: the largest of 0.5, 1.0 and 0.8 is 1.0, and that
    // is what is put aside.
    settings.set(Prefs::severitaVera, 0.3);
    care->setGentle(true);
    settleCards();
    EXPECT_EQ(settings.get(Prefs::severitaVera), 1.0);
    for (const auto& plant : plants) EXPECT_EQ(plant->growth.model.care.severity, 0);
    EXPECT_TRUE(care->gentleOn());

    const std::string out = logged([&] {
        care->setGentle(false);
        settleCards();
    });
    EXPECT_NE(out.find("modalità Gentile: no (severità 1.00) (tutte le piante)"), std::string::npos) << out;
    // The plants do not get their own severities back: those that had 0.5 and 0.8 also end at 1.0,
    // the one value kept for all.
    for (const auto& plant : plants) {
        EXPECT_EQ(plant->growth.model.care.severity, 1.0);
        EXPECT_EQ(plant->info().severity, 1.0);
    }
    EXPECT_FALSE(care->gentleOn());
}

TEST_F(PlantCareTest, GentleModeOverGentlePlantsKeepsTheSeverityPutAsideBefore) {
    plantWith(0);
    plantWith(0);
    // With both plants at 0 there is no severity worth keeping, so 0.7 has to survive. Overwriting
    // it with 0 would leave gentle mode with nothing to give back.
    settings.set(Prefs::severitaVera, 0.7);
    care->setGentle(true);
    settleCards();
    EXPECT_EQ(settings.get(Prefs::severitaVera), 0.7);
    care->setGentle(false);
    settleCards();
    for (const auto& plant : desk.plants()) EXPECT_EQ(plant->growth.model.care.severity, 0.7);
}

TEST(SeverityToKeepTest, IsTheLargestSeverityAboveZero) {
    struct Case {
        const char* name;
        std::vector<double> severities;
        std::optional<double> kept;
    };
    // No value is different from 0 here: it tells the caller to leave the stored severity as it
    // is. Zero and negative severities both count as gentle, so {0, -1, 0.3} keeps 0.3.
    const Case cases[] = {
        {"the largest of several", {0.5, 1.0, 0.8}, 1.0},
        {"one harsh among gentle", {0, -1, 0.3}, 0.3},
        {"all gentle", {0, 0}, std::nullopt},
        {"below zero", {-0.5}, std::nullopt},
        {"no plants", {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(PlantCare::severityToKeep(c.severities), c.kept) << c.name;
}

TEST_F(PlantCareTest, AFullDoseFillsThePotOfTheSelectedPlantAndRecordsItWhenThePotTakesIt) {
    struct Case {
        const char* name;
        bool water;
        double level;
        bool broken;
        double after;
        std::optional<EventKind> event;
    };
    // A full pot still takes the dose and records the event, though its level stays at 1.0. A
    // broken pot keeps its 0.3 and records nothing, yet the log line is expected in that row too.
    const Case cases[] = {
        {"water into a dry pot", true, 0.3, false, 1.0, EventKind::water()},
        {"water into a full pot", true, 1.0, false, 1.0, EventKind::water()},
        {"fertilizer", false, 0.2, false, 1.0, EventKind::feed()},
        {"water into a broken pot", true, 0.3, true, 0.3, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each row adds two new plants and selects the second, so the rows do not affect each
        // other's levels, and the first shows whether a dose spills over.
        auto other = addPlant(1.0);
        auto plant = addPlant(1.0);
        desk.select(plant->id);
        GrowthModel& model = plant->growth.model;
        // A cycle set by hand shows that the recorded event takes its cycle from the model.
        model.cycle = 12;
        (c.water ? model.care.water : model.care.nutrients) = c.level;
        model.potBroken = c.broken;
        const size_t events = model.events.size();
        const std::string out = logged([&] {
            care->care(c.water);
            // Unlike the quiet edits for all plants, which leave the count at 0, this edit holds
            // one job until it is settled.
            EXPECT_EQ(jobs.count(), 1) << c.name;
            settle();
        });
        EXPECT_NE(out.find(plant->shownName() + (c.water ? ": innaffiata (" : ": concimata (")),
                  std::string::npos)
            << c.name << out;
        EXPECT_EQ(c.water ? model.care.water : model.care.nutrients, c.after) << c.name;
        ASSERT_EQ(model.events.size(), events + (c.event ? 1 : 0)) << c.name;
        if (c.event) {
            EXPECT_EQ(model.events.back().kind, *c.event) << c.name;
            EXPECT_EQ(model.events.back().cycle, 12) << c.name;
        }
        EXPECT_EQ(other->growth.model.events.size(), 0u) << c.name;
    }
}

TEST_F(PlantCareTest, ACareChangeOfTheSelectedPlantRebuildsItsSceneAndLeavesTheOthers) {
    auto first = addPlant(1.0);
    auto chosen = addPlant(1.0);
    desk.select(chosen->id);
    // A level other than the 0.9 given to the chosen plant, so a change that reached this one
    // would show.
    first->growth.model.care.water = 0.4;
    const std::string out = logged([&] {
        care->setCare("acqua 0.9", [](Care& c) { c.water = 0.9; });
        settle();
    });
    EXPECT_EQ(chosen->growth.model.care.water, 0.9);
    EXPECT_EQ(chosen->info().water, 0.9);
    EXPECT_EQ(first->growth.model.care.water, 0.4);
    EXPECT_NE(out.find(chosen->shownName() + ": acqua 0.9 ("), std::string::npos) << out;
    // The line of a single plant's edit starts with its name and must not carry the ending used
    // for edits of all plants.
    EXPECT_EQ(count(out, "tutte le piante"), 0u);
}

}  // namespace
}  // namespace verdany
