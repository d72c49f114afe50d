// Changes that reach every plant at once: the icons read again, a light setting, the plant size and the
// screen, each lighting every plant anew and giving it a new scene, with the pending count back at 0.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "core/light_field.h"
#include "core/supports.h"
#include "desktop/desktop_fixture.h"
#include "desktop/desktop_icon_source.h"
#include "desktop/desktop_light.h"

namespace verdany {
namespace {

// A desktop whose answer the test sets, counting how often it is asked.
struct GivenSource : DesktopIconSource {
    // The answer is plain text: its first line gives the icon size (`size 32 10` is later read
    // back as 32), and each further line is one icon's centre as `x,y`. With no such line the
    // desktop is bare.
    std::string given = "size 64 12\n";
    int asked = 0;
    std::string name() const override { return "prova"; }
    Answer answer(const HelperOptions&) override {
        ++asked;
        return given;
    }
};

class DesktopLightTest : public test::DesktopTest {
protected:
    void SetUp() override {
        // The base fixture comes first, since it provides the scenes and time dereferenced below.
        // `firstScreen` and `iconSource` read the members at each call, so a test can set `first`
        // or swap `source` after the light is built. The fixed clock text makes status lines
        // comparable.
        test::DesktopTest::SetUp();
        source = std::make_shared<GivenSource>();
        light = std::make_unique<DesktopLight>(
            DesktopLight::Services{.desk = desk,
                                   .screen = screen,
                                   .scenes = *scenes,
                                   .garden = garden,
                                   .time = *time,
                                   .jobs = jobs,
                                   .work = work,
                                   .settings = settings,
                                   .clock = clock(),
                                   .clockText = [](double) { return std::string("12:00:00"); },
                                   .plantsLoaded = [] { return true; },
                                   .firstScreen = [this] { return first; },
                                   .iconSource = [this] { return source; }});
    }
    void TearDown() override {
        // Queued work is run to its end while the light still exists; the base fixture goes down
        // only after the light.
        settle();
        light.reset();
        test::DesktopTest::TearDown();
    }

    // A plant at `base` whose cycle is over, with a light field over the whole screen.
    std::shared_ptr<Plant> plantAt(Point base, double progress = 1.0) {
        auto plant = addPlant(progress);
        // The growth model and the shown plant each hold a base, so both are set here, and a
        // screen change has to move the two together.
        plant->growth.model = test::broadleaf(base);
        plant->growth.light = LightField(screen.size(), 8);
        test::shownOf(*plant).base = base;
        return plant;
    }

    // Runs one reading of the icons to its end.
    void readIcons() {
        light->readIcons();
        ASSERT_TRUE(test::processEventsUntil([&] { return !light->readingIcons(); }));
        settle();
    }

    std::shared_ptr<GivenSource> source;
    std::optional<DesktopLight::FirstScreen> first;
    std::unique_ptr<DesktopLight> light;
};

// A base is kept 40 points inside the right edge and 120 below the top of the new 1440×900 screen:
// x 1800 becomes 1440 - 40 = 1400 and y 900 becomes 900 - 120 = 780. The third plant is within
// both bounds and stays.
TEST_F(DesktopLightTest, AScreenChangePushesPlantsInsideAndRelightsThemWithNoJobLeft) {
    screen.set({1920, 1080}, 0);
    auto right = plantAt({1800, 100});
    auto high = plantAt({100, 900});
    auto inside = plantAt({500, 300});
    // This pot is outside in both directions, hence the -100, -170 of the log line. Its drag
    // offset starts non-zero to show that the move clears it.
    desk.setEmptyPots({EmptyPot{.id = 4, .base = {1500, 950}, .dragOffset = {3, 3}}});
    int potsMoved = 0;
    light->onEmptyPotsMoved = [&] { ++potsMoved; };
    first =
        DesktopLight::FirstScreen{nullptr, {.frame = QRect(0, 0, 1440, 900), .topBar = 0, .pixelRatio = 1}};

    const std::string out = logged([&] {
        light->screenChanged();
        ASSERT_TRUE(settle());
    });
    EXPECT_NE(out.find("schermo cambiato: 1920×1080 → 1440×900 pt"), std::string::npos);
    EXPECT_NE(out.find("pianta spinta dentro lo schermo"), std::string::npos);
    EXPECT_NE(out.find("vaso vuoto 4 spostato di -100, -170"), std::string::npos);
    EXPECT_NE(out.find("schermo cambiato: scala 0.78"), std::string::npos);

    EXPECT_EQ(jobs.count(), 0) << "every job was counted once and taken back";
    EXPECT_TRUE(time->cyclesCanStart()) << "growth goes on";
    EXPECT_EQ(right->growth.model.base, (Point{1400, 100}));
    EXPECT_EQ(high->growth.model.base, (Point{100, 780}));
    EXPECT_EQ(inside->growth.model.base, (Point{500, 300}));
    EXPECT_EQ(right->shown.base, (Point{1400, 100}));
    EXPECT_EQ(desk.emptyPots().front().base, (Point{1400, 780}));
    EXPECT_EQ(desk.emptyPots().front().dragOffset, (Point{0, 0}));
    EXPECT_EQ(potsMoved, 1);
    EXPECT_EQ(screen.size(), (Size{1440, 900}));
    for (const auto& plant : {right, high, inside}) {
        // With no plant size set, 1.25 applies: 900 / 1440 = 0.625, times 1.25 is 0.78125, logged
        // as 0.78. The light cells scale along, 0.78125 × 8 = 6.25 points. The plant that was not
        // pushed is rescaled as well.
        const double scale = 900.0 / 1440 * 1.25;
        EXPECT_DOUBLE_EQ(plant->growth.model.scale, scale);
        EXPECT_DOUBLE_EQ(plant->growth.light.cell, scale * Desk::lightCell);
        EXPECT_EQ(plant->growth.light.size, (Size{1440, 900}));
        ASSERT_TRUE(plant->growth.model.supports);
        EXPECT_EQ(plant->growth.model.supports->area, (Rect{0, 0, 1440, 900}));
        EXPECT_FALSE(plant->growth.light.foreign.empty()) << "shaded by the two others";
    }
}

TEST_F(DesktopLightTest, AScreenThatKeepsItsShapeChangesNothing) {
    // This plant stands beyond the right edge of the 1440-point screen, so a push would move it
    // and write a line. The empty log shows that an unchanged shape pushes nothing.
    plantAt({1800, 100});
    first = DesktopLight::FirstScreen{nullptr, screen.shape()};
    const std::string out = logged([&] {
        light->screenChanged();
        settle();
    });
    EXPECT_EQ(out, "");
    // Only the pixel ratio differs now. It triggers the rescale without entering the result: the
    // scale is 0.78 in the first test too, where the ratio is 1.
    first->shape.pixelRatio = 2;
    const std::string scaled = logged([&] {
        light->screenChanged();
        settle();
    });
    EXPECT_NE(scaled.find("schermo cambiato: scala 0.78"), std::string::npos) << "a new pixel ratio rescales";
    EXPECT_EQ(jobs.count(), 0);
}

TEST_F(DesktopLightTest, ASettingsChangeMorphsOnlyTheFirstFinishedPlantAndKeepsRunningCycles) {
    // Two finished plants and one halfway through its cycle. The edit of `a` finds no job pending
    // and gets a short settling cycle that starts now; the edit of `b` is queued while a job is
    // pending, so `b` keeps its 14400 seconds.
    auto a = plantAt({300, 100});
    auto b = plantAt({700, 100});
    auto running = plantAt({1000, 100}, 0.5);
    const PlantClock before = running->shown.clock;
    const std::string out = logged([&] {
        light->setSun("none");
        settle();
    });
    EXPECT_NE(out.find("sole: none"), std::string::npos);
    EXPECT_DOUBLE_EQ(a->shown.clock.cycleDuration, DesktopLight::settleSeconds);
    EXPECT_DOUBLE_EQ(a->shown.clock.cycleStart, t);
    EXPECT_DOUBLE_EQ(b->shown.clock.cycleDuration, 14400) << "a job was pending when its edit was queued";
    EXPECT_EQ(running->shown.clock.cycleStart, before.cycleStart);
    EXPECT_EQ(running->shown.clock.cycleDuration, before.cycleDuration);
    EXPECT_FALSE(a->growth.light.sun);
    EXPECT_EQ(jobs.count(), 0);
}

TEST_F(DesktopLightTest, ThePlantSizeRescalesOnlyWhenItChanges) {
    auto plant = plantAt({300, 100});
    // The stored setting already says 1.5, so the call changes nothing, even though the plant's
    // scale of 1.0 is not the 0.9375 that size 1.5 gives. The comparison is with the setting, not
    // with the plants.
    settings.set(Prefs::plantSize, 1.5);
    const std::string same = logged([&] {
        light->setPlantSize(1.5);
        settle();
    });
    EXPECT_EQ(same, "");
    EXPECT_EQ(plant->growth.model.scale, 1.0);

    const std::string out = logged([&] {
        light->setPlantSize(2.0);
        settle();
    });
    EXPECT_NE(out.find("taglia 2.00: scala 1.25"), std::string::npos);
    EXPECT_DOUBLE_EQ(plant->growth.model.scale, 1.25);
    EXPECT_DOUBLE_EQ(plant->growth.light.cell, 10);
    EXPECT_DOUBLE_EQ(plant->shown.clock.cycleDuration, DesktopLight::rescaleSeconds);
    EXPECT_EQ(jobs.count(), 0);

    // A size is applied from scratch, not as a ratio to the one before: 0.625 × 1.5 = 0.9375, and
    // the cell is 0.9375 × 8 = 7.5. Multiplying the present scale of 1.25 by 1.5 / 1.25 would give
    // 1.5.
    settings.set(Prefs::plantSize, 1.25);
    light->setPlantSize(1.5);
    settle();
    EXPECT_DOUBLE_EQ(plant->growth.model.scale, 0.9375);
    EXPECT_DOUBLE_EQ(plant->growth.light.cell, 7.5);
}

TEST_F(DesktopLightTest, TheSharedWeightsAreStoredAndHandedToTheLightFields) {
    auto plant = plantAt({300, 100});
    const std::string out = logged([&] {
        // An absent argument leaves its weight as it is. Only the quota is given, yet the log line
        // names all three weights in force.
        light->setShared(std::nullopt, std::nullopt, 0.3);
        settle();
    });
    EXPECT_NE(out.find("luce comune: ombra altrui 0.50, spazio altrui 0.60, quota 0.30"), std::string::npos);
    // A weight that was not given is not stored, or its default would look like a choice from then
    // on.
    EXPECT_FALSE(settings.object("foreignShade"));
    EXPECT_EQ(settings.get(Prefs::quota), 0.3);
    EXPECT_EQ(plant->growth.light.tunables.foreignShade, 0.5);
    light->setShared(0.2, 0.1, std::nullopt);
    settle();
    EXPECT_EQ(settings.get(Prefs::foreignShade), 0.2);
    EXPECT_EQ(plant->growth.light.tunables.foreignShade, 0.2);
    EXPECT_EQ(plant->growth.light.tunables.foreignSpace, 0.1);
    EXPECT_EQ(light->lightInputs().weights.quota, 0.3);
}

TEST_F(DesktopLightTest, IconsLightThePlantsOnlyWhenTheirPlacesChange) {
    auto ivy = plantAt({300, 100});
    // The first reading always lights the plants, even of a bare desktop.
    std::string out = logged([&] { readIcons(); });
    EXPECT_NE(out.find("icone lette: 0"), std::string::npos);
    // The reading's own duration is measured, so only its form is checked.
    EXPECT_TRUE(std::regex_match(
        light->iconStatus(), std::regex(R"(0 icone \(0 su questo schermo\), \d+\.\d\d s, alle 12:00:00)")))
        << light->iconStatus();

    source->given = "size 64 12\n500,400\n3000,10\n";
    out = logged([&] { readIcons(); });
    EXPECT_NE(out.find("icone lette: 2"), std::string::npos);
    EXPECT_EQ(light->iconStatus().substr(0, 29), "2 icone (1 su questo schermo)");
    ASSERT_TRUE(ivy->growth.model.supports);
    // The answer counts y downward and the supports count it upward, so the centre is at 900 - 400
    // = 500. The rectangle spans 44 points to each side of x 500, and runs from 434 to 536 in
    // height: 66 below the centre but only 36 above.
    EXPECT_EQ(ivy->growth.model.supports->icons.front(), (Rect{456, 900 - 400 - 66, 88, 102}));

    // Other sizes alone do not light anew.
    source->given = "size 32 10\n500,400\n3000,10\n";
    out = logged([&] { readIcons(); });
    EXPECT_EQ(out.find("icone lette"), std::string::npos);
    EXPECT_EQ(light->icons()->iconSize, 32);

    // A failure keeps the icons in use.
    auto failing = std::make_shared<GivenSource>();
    struct Failing : GivenSource {
        Answer answer(const HelperOptions&) override { return DesktopIcons::Failure{"il file manager tace"}; }
    };
    source = std::make_shared<Failing>();
    out = logged([&] { readIcons(); });
    EXPECT_NE(out.find("lettura icone fallita: il file manager tace"), std::string::npos);
    EXPECT_EQ(light->iconStatus(), "icone: il file manager tace (alle 12:00:00)");
    EXPECT_EQ(light->icons()->centers.size(), 2u);
    EXPECT_EQ(jobs.count(), 0);
}

TEST_F(DesktopLightTest, TwoReadingsInARowAskTheDesktopOnce) {
    light->readIcons();
    // This call comes while the first reading is still under way and must not start another.
    light->readIcons();
    ASSERT_TRUE(test::processEventsUntil([&] { return !light->readingIcons(); }));
    EXPECT_EQ(source->asked, 1);
    t += 100;
    light->readIconsOlderThan(300);
    EXPECT_FALSE(light->readingIcons()) << "read 100 s ago";
    // Now 100 + 301 = 401 seconds have passed since the reading, more than the limit of 300.
    t += 301;
    light->readIconsOlderThan(300);
    EXPECT_TRUE(light->readingIcons());
}

}  // namespace
}  // namespace verdany
