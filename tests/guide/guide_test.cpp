/*
 * Drives a Guide over a desk, a garden and a palette, and checks what its steps wait for, what
 * they change and how the tour ends. No timer runs here: the guide looks at the garden when a test
 * calls tick(), and the jobs it asks to delay collect in a list until a test runs them. A test
 * therefore acts first, by placing a pot or watering, then ticks, then reads the step, the bubble
 * and the log. Steps are reached by acting as a user would or by jumping with go(). Work on the
 * plants goes through queues, so settle() comes before their results are read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>

#include "desktop/prefs.h"
#include "garden/garden.h"
#include "garden/garden_drops.h"
#include "garden/garden_fixture.h"
#include "garden/garden_view.h"
#include "garden/gardening_mode.h"
#include "guide/guide.h"
#include "palette/aside_plants.h"
#include "palette/palette.h"
#include "palette/shelf_kind.h"
#include "palette/shelf_panel.h"
#include "panels/rich_label.h"
#include "store/plant_store.h"

namespace verdany {
namespace {

using Step = Guide::Step;

// The guide over a real garden with its palette, on a clock the test moves; its tick runs when the test
// calls it, and its delayed step waits in `delayed`.
class GuideTest : public test::GardenDeskTest {
protected:
    void SetUp() override {
        GardenDeskTest::SetUp();
        // The icon light has to be off here, because the guide passes over its light question when
        // the setting is already on.
        settings.set(Prefs::finderIcons, false);
        GardeningMode::Services services = modeServices(confirm);
        // Planting from the garden and planting by the guide both end in plantAt, so
        // `plantedSpecies` records the two alike.
        services.addPlant = [this](const Species& species, Point base, const PotKind& kind) {
            return plantAt(species, base, kind);
        };
        services.removePlant = [this](const std::shared_ptr<Plant>& plant) { desk.remove(*plant); };
        services.deleteFolder = [](const std::shared_ptr<Plant>&) {};
        // The palette needs the garden that asks for it, so it is made on demand. What is returned
        // here is a Palette, which the cast in palette() relies on.
        services.makePalette = [this](Garden& g) -> std::unique_ptr<PaletteHooks> {
            return std::make_unique<Palette>(Palette::Services{.garden = g,
                                                               .desk = desk,
                                                               .time = *time,
                                                               .screen = screen,
                                                               .aside = aside,
                                                               .confirm = confirm,
                                                               .settings = settings,
                                                               .clock = clock(),
                                                               .endEditing = [] {},
                                                               .undo = [] {},
                                                               .autoCareOn = [] { return false; },
                                                               .setAutoCare = [](bool) {},
                                                               .gentleOn = [] { return false; },
                                                               .setGentle = [](bool) {}});
        };
        // The mode's delayed jobs go to the fixture's own later(). Those of the guide go to
        // `delayed`, so a count of that list speaks of the guide alone.
        services.later = later();
        mode = std::make_unique<GardeningMode>(std::move(services));
    }

    void TearDown() override {
        // The guide goes first, while the desk, the mode and the clock it was given still stand.
        guide.reset();
        GardenDeskTest::TearDown();
    }

    // A new plant as the loader makes one: of the fixture's model, in `kind`, standing at `base`.
    std::shared_ptr<Plant> plantAt(const Species& species, Point base, const PotKind& kind) {
        // The species is noted and not applied: the plant keeps the fixture's model whatever was
        // asked for. Tests must check the species through this list and not through the plant.
        plantedSpecies.push_back(species.id);
        auto plant = addPlant(1);
        plant->setPot(kind);
        GrowthModel& model = plant->growth.model;
        // translate() takes an offset, so the present base is subtracted from the wanted one: a
        // model at x 100 asked to stand at 720 moves by 620. The shown base is then set to match,
        // because tests read positions from it without waiting for a new drawing.
        model.translate({base.x - model.base.x, base.y - model.base.y});
        test::shownOf(*plant).base = model.base;
        return plant;
    }

    Guide& make() {
        // A second call builds the new guide before the old one is destroyed. The desk, the
        // settings and the mode carry over, so what one guide changed is there when the next one
        // starts.
        guide = std::make_unique<Guide>(
            Guide::Services{.desk = desk,
                            .screen = screen,
                            .gardening = *mode,
                            .time = *time,
                            .scenes = *scenes,
                            .settings = settings,
                            .clock = clock(),
                            .addPlant = [this](const Species& species, Point base,
                                               const PotKind& kind) { return plantAt(species, base, kind); },
                            .iconDesktop = [this] { return desktop; },
                            .login = login,
                            .finished = [this] { ++finished; },
                            .later =
                                [this](double seconds, std::function<void()> job) {
                                    // Kept with its delay so that a test can check the seconds and
                                    // then call the job itself, as if they had passed.
                                    delayed.push_back({seconds, std::move(job)});
                                },
                            .repeat =
                                [this](double seconds, std::function<void()>) {
                                    // The interval is noted and the job dropped. The shared int is
                                    // a mere handle, something for the guide to hold while it
                                    // counts as ticking.
                                    tickEvery = seconds;
                                    return std::make_shared<int>(0);
                                }});
        return *guide;
    }

    // A started guide at the step `pot`: the garden open, a pot in the hand.
    Guide& atPot() {
        // The welcome bubble has two buttons: 0 begins the tour and 1 skips it. The step is
        // checked with EXPECT because a fatal assertion cannot be used in a function that returns
        // a value.
        make().start();
        guide->bubble().tapped(0);
        EXPECT_EQ(guide->step(), Step::pot);
        return *guide;
    }
    // A started guide at the step `water` with its first plant, planted into the tour's pot.
    Guide& atWater() {
        // The guide notices a pot or a plant when it ticks, so a tick follows each act. The sprout
        // goes straight into the pot without being held first, which is why the tour passes from
        // `species` to `water` without stopping at `sprout`.
        atPot();
        const int64_t pot = mode->pots().placePot(PotKind::starter(), {400, 170});
        ticks(1);
        EXPECT_EQ(guide->step(), Step::species);
        mode->pots().plantSprout(Species::ficus(), pot);
        ticks(1);
        EXPECT_EQ(guide->step(), Step::water);
        EXPECT_TRUE(settle());
        return *guide;
    }

    // Ticking does not move the test clock. The guide still counts a quarter of a second for each
    // tick, so four ticks are exactly one second and the fifth makes 1.25, which is the first
    // moment past a limit of "more than one second".
    void ticks(int n) {
        for (int i = 0; i < n; ++i) guide->tick();
    }
    // Needs an open garden, since the pointer is dereferenced unchecked. hand() and palette() go
    // through here, so none of the three may be called after endEditing().
    Garden& open() { return *mode->garden(); }
    const std::optional<Holding>& hand() { return open().view().drops().placing(); }
    Palette& palette() { return *static_cast<Palette*>(open().palette()); }
    std::string bubbleText() { return guide->bubble().label()->plainText().toStdString(); }
    std::string bubbleTitle() {
        const std::string text = bubbleText();
        // The title is the first line of the bubble. In a text without a line break find() gives
        // npos, and substr() then returns the whole text.
        return text.substr(0, text.find('\n'));
    }
    void setWater(Plant& plant, double water) {
        // The info is copied, changed and put back whole, so its other fields survive. This is the
        // value that the watering step looks at.
        PlantInfo info = plant.info();
        info.water = water;
        plant.setInfo(info);
    }
    // A program at an absolute path that opening at login may start, with its entry not yet written.
    void runnableProgram() {
        login.program = dir_ / "verdany";
        // The temporary stream closes the file on this line, before its mode is changed below.
        std::ofstream(login.program) << "#!/bin/sh\n";
        chmod(login.program.c_str(), 0755);
    }

    struct Delayed {
        double seconds;
        std::function<void()> job;
    };

    PlantStore store{dir_ / "store"};
    // Declared after the store because members are built in order of declaration and this one is
    // given the store.
    AsidePlants aside{{.desk = desk,
                       .store = store,
                       .work = work,
                       .history = historyQueue(),
                       .saveIndex = [] {},
                       .refreshGarden = [] {}}};
    test::AnsweringConfirm confirm;
    std::unique_ptr<Guide> guide;
    IconSourceChoice desktop{.kind = IconSourceChoice::Kind::pcmanfm, .profile = "LXDE"};
    // The relative program path means that the login question cannot be asked, so a guide ends
    // right after the light question unless runnableProgram() was called.
    LoginItem::Place login{.program = "relativo/verdany", .entry = dir_ / "autostart" / "verdany.desktop"};
    std::vector<std::string> plantedSpecies;
    std::vector<Delayed> delayed;
    double tickEvery = 0;
    // Counts over all the guides a test makes; make() does not set it back.
    int finished = 0;
};

TEST_F(GuideTest, TheStartNotesWhatIsThereSetsTheNaturalSpeedAndTicksUntilTheEnd) {
    // A plant and an empty pot are there before the start, so the guide has one of each to note as
    // not its own. The speed is set to 1 so that the change to index 6 can be seen.
    addPlant(0.5);
    desk.putEmptyPot(PotKind::starter(), {600, 170});
    settings.set(Prefs::speed, 1);
    time->setSpeed(1);
    make();
    EXPECT_FALSE(guide->ticking()) << "no tick before the start";
    const std::string out = logged([&] { guide->start(); });
    EXPECT_NE(out.find("guida del primo avvio: inizio"), std::string::npos) << out;
    EXPECT_NE(out.find("guida: welcome"), std::string::npos) << out;
    EXPECT_EQ(guide->plantsAtStart(), (std::set<int64_t>{1}));
    EXPECT_EQ(guide->potsAtStart().size(), 1u);
    EXPECT_EQ(time->speedIndex(), 6);
    EXPECT_TRUE(guide->ticking());
    EXPECT_EQ(tickEvery, 0.25);
    EXPECT_EQ(bubbleTitle(), "Benvenuto in Verdany");
    ASSERT_EQ(guide->bubble().buttons().size(), 2u);
    EXPECT_EQ(guide->bubble().buttons()[1]->text().toStdString(), "Salta la guida");

    // Ending stops the ticking, hides the bubble and reports once through `finished`.
    const std::string end = logged([&] { guide->finish(); });
    EXPECT_NE(end.find("guida del primo avvio: fine"), std::string::npos) << end;
    EXPECT_FALSE(guide->ticking());
    EXPECT_FALSE(guide->bubble().shown());
    EXPECT_EQ(finished, 1);
}

TEST_F(GuideTest, ThePotStepWaitsForANewEmptyPotAndGivesADroppedPotBack) {
    // This pot is empty from the beginning. If any empty pot were enough, the first tick would
    // leave the step, so it shows that the guide compares with what it noted at the start.
    desk.putEmptyPot(PotKind::standard(), {900, 170});
    atPot();
    ASSERT_TRUE(mode->garden());
    EXPECT_EQ(open().view().tool(), Tool::move);
    ASSERT_TRUE(hand() && hand()->potKind());
    EXPECT_EQ(hand()->potKind()->id, "plastica-piccolo");

    // Escape drops the pot: a new one comes on the first tick past one second, and on every one after.
    open().view().drops().cancelPlacing();
    ticks(4);
    EXPECT_FALSE(hand()) << "one second is not more than one second";
    ticks(1);
    EXPECT_TRUE(hand() && hand()->potKind());
    open().view().drops().cancelPlacing();
    ticks(1);
    EXPECT_TRUE(hand());
    EXPECT_EQ(guide->step(), Step::pot) << "the pot that was there before is not new";

    mode->pots().placePot(PotKind::starter(), {400, 170});
    ticks(1);
    EXPECT_EQ(guide->step(), Step::species);
    // A missing shelf is read as the pots shelf, so the check fails with a message instead of
    // dereferencing null.
    EXPECT_EQ(palette().shelf() ? palette().shelf()->kind() : ShelfKind::pots, ShelfKind::species);
    EXPECT_EQ(bubbleTitle(), "La pianta");
}

TEST_F(GuideTest, ASproutInTheHandAndANewPlantLeadToWatering) {
    atPot();
    const int64_t pot = mode->pots().placePot(PotKind::starter(), {400, 170});
    ticks(1);
    ASSERT_EQ(guide->step(), Step::species);
    open().view().drops().cancelPlacing();
    open().startPlacing(Holding::sprout(Species::ficus()));
    ticks(1);
    EXPECT_EQ(guide->step(), Step::sprout);
    open().view().drops().cancelPlacing();
    ticks(1);
    EXPECT_EQ(guide->step(), Step::species) << "an empty hand without a plant goes back a step";

    open().startPlacing(Holding::sprout(Species::ficus()));
    ticks(1);
    // The sprout is planted directly and not dropped from the hand that holds it. The next tick
    // has to find the new plant, and the hand must be empty by the time it is checked below.
    mode->pots().plantSprout(Species::ficus(), pot);
    const std::string out = logged([&] {
        ticks(1);
        EXPECT_TRUE(settle());
        // The card comes back from the work queue with the plant's new water.
        EXPECT_TRUE(test::processEventsUntil(
            [&] { return guide->plant() && guide->plant()->info().water == 0.3; }, 30));
    });
    EXPECT_EQ(guide->step(), Step::water);
    ASSERT_TRUE(guide->plant());
    EXPECT_EQ(guide->plant()->growth.model.care.water, 0.3);
    EXPECT_FALSE(guide->plant()->growth.model.care.automatic);
    // The fast start is kept as an end time: 43200 seconds, or twelve hours, after the test
    // clock's present time.
    EXPECT_NEAR(settings.get(PlantTime::fastStartUntilSetting), t + 43200, 1);
    EXPECT_NE(out.find("guida: primo germoglio, acqua 30 %"), std::string::npos) << out;
    EXPECT_FALSE(hand());
    EXPECT_EQ(palette().shelf(), nullptr);
    EXPECT_EQ(open().view().tool(), Tool::water);
    EXPECT_EQ(bubbleTitle(), "Acqua");
}

TEST_F(GuideTest, WateringMovesOnAtSixTenthsAfterMoreThanASecond) {
    atWater();
    Plant& plant = *guide->plant();
    setWater(plant, 0.59);
    // Eight ticks are two seconds, well past the one-second limit, so the water alone holds the
    // step here.
    ticks(8);
    EXPECT_EQ(guide->step(), Step::water) << "too little water";
    // Entering the step again starts its time anew. Without this the two seconds already spent
    // would count, and the first tick with enough water would move on.
    guide->go(Step::water);
    setWater(plant, 0.6);
    ticks(4);
    EXPECT_EQ(guide->step(), Step::water) << "watered within the first second";
    ticks(1);
    EXPECT_EQ(guide->step(), Step::move) << "the fifth tick";
    EXPECT_EQ(open().view().tool(), Tool::move);
}

TEST_F(GuideTest, TheMoveStepEndsPastFortyPoints) {
    atWater();
    Plant& plant = *guide->plant();
    guide->go(Step::move);
    // Read after entering the step and before the plant moves, because the guide measures from
    // where the plant stood at that moment.
    const Point from = plant.shown.base;
    // The offsets 24 and 32 make a distance of exactly 40, as 576 + 1024 = 1600. The limit itself
    // is not enough.
    test::shownOf(plant).base = {from.x + 24, from.y + 32};
    ticks(1);
    EXPECT_EQ(guide->step(), Step::move) << "exactly 40 points";
    // From the last position this is a move of about 35.8 points. It ends the step because the
    // distance is taken from the start of the step and not from the previous tick.
    test::shownOf(plant).base = {from.x + 40.1, from.y};
    ticks(1);
    EXPECT_EQ(guide->step(), Step::finish);
    EXPECT_EQ(bubbleTitle(), "Fatto!");
}

TEST_F(GuideTest, ClosingTheGardenSkipsTheTourOnlyBeforeThePlantIsThere) {
    // One row for each step at which the garden is closed. `skipped` tells whether closing there
    // counts as skipping the tour, and it also picks the preparation: a row that is not skipped
    // needs a plant.
    struct Row {
        const char* name;
        Step at;
        bool skipped;
    };
    const Row rows[] = {
        {"pot", Step::pot, true},      {"species", Step::species, true}, {"sprout", Step::sprout, true},
        {"water", Step::water, false}, {"move", Step::move, false},      {"finish", Step::finish, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool planted = !row.skipped;
        if (planted) {
            atWater();
        } else {
            atPot();
        }
        guide->go(row.at);
        ASSERT_EQ(guide->step(), row.at);
        mode->endEditing();
        // Jobs kept from the preparation or from an earlier row are dropped, so the count below
        // belongs to this row's tick.
        delayed.clear();
        const std::string out = logged([&] { ticks(1); });
        EXPECT_EQ(out.find("guida: saltata") != std::string::npos, row.skipped) << out;
        if (row.skipped) {
            EXPECT_EQ(guide->step(), Step::permission);
            ASSERT_EQ(delayed.size(), 1u) << "the light question waits";
            EXPECT_EQ(delayed[0].seconds, 1.5);
        } else {
            EXPECT_TRUE(delayed.empty());
            EXPECT_EQ(bubbleTitle(), "Luce dalle icone") << "at once";
            // The water is still the 0.3 given at planting. Skipping would have filled it to 1.0,
            // so the value shows that closing the garden at these steps leaves the plant alone.
            EXPECT_EQ(guide->plant()->growth.model.care.water, 0.3);
        }
        // The desk is not cleared between rows: plants and pots of earlier rows stay and are noted
        // as old by the next guide. Ending and settling here keeps this row's work out of the next
        // one.
        guide->finish();
        settle();
    }
}

TEST_F(GuideTest, SkippingWithoutANewPlantPlantsABroadleafInTheMiddleAndAsksLater) {
    // A plant from before the start does not count as the guide's own, so skipping must still add
    // a second one.
    addPlant(0.5);
    make().start();
    const std::string out = logged([&] {
        guide->skip();
        EXPECT_TRUE(settle());
    });
    EXPECT_NE(out.find("guida: saltata (passo welcome)"), std::string::npos) << out;
    // Nine cycles of 80 minutes are 720 minutes, the same twelve hours as the 43200 seconds
    // checked below.
    EXPECT_NE(out.find("partenza veloce: 9 cicli da 80 minuti di schermo acceso"), std::string::npos) << out;
    EXPECT_EQ(plantedSpecies, std::vector<std::string>{Species::latifoglia().id});
    ASSERT_EQ(desk.plants().size(), 2u);
    const std::shared_ptr<Plant> plant = desk.plants().back();
    EXPECT_EQ(plant->pot().id, "plastica-piccolo");
    EXPECT_EQ(plant->shown.base, (Point{720, 170}));
    EXPECT_EQ(plant->growth.model.care.water, 1.0);
    EXPECT_FALSE(plant->growth.model.care.automatic);
    EXPECT_NEAR(settings.get(PlantTime::fastStartUntilSetting), t + 43200, 1);
    // What the guide plants by itself is no undo step.
    EXPECT_TRUE(mode->undoStack().empty());

    EXPECT_EQ(guide->step(), Step::permission);
    EXPECT_FALSE(guide->bubble().shown()) << "the light question waits";
    ASSERT_EQ(delayed.size(), 1u);
    EXPECT_EQ(delayed[0].seconds, 1.5);
    // Running the kept job plays the end of the 1.5 seconds, and the bubble appears.
    delayed[0].job();
    EXPECT_EQ(bubbleTitle(), "Luce dalle icone");
}

TEST_F(GuideTest, SkippingAfterThePotWasPlacedPlantsIntoThatPot) {
    atPot();
    // The x of 300 differs from the 720 used when there is no pot, so the plant's position tells
    // which way was taken.
    mode->pots().placePot(PotKind::starter(), {300, 170});
    ticks(1);
    // The skip comes from closing the garden and is noticed at the next tick; skip() is not called
    // here.
    mode->endEditing();
    ticks(1);
    EXPECT_TRUE(settle());
    EXPECT_TRUE(desk.emptyPots().empty()) << "the pot took the sprout";
    ASSERT_EQ(desk.plants().size(), 1u);
    EXPECT_EQ(desk.plants()[0]->shown.base.x, 300);
    EXPECT_EQ(desk.plants()[0]->growth.model.care.water, 1.0);
}

TEST_F(GuideTest, AGuidePlantOutOfItsPotGoesBackIntoOneWhenSkipped) {
    atWater();
    const std::shared_ptr<Plant> plant = guide->plant();
    mode->pots().unpot(plant, std::nullopt);
    EXPECT_TRUE(settle());
    // Without this check the test would also pass if the plant had stayed in its pot all along.
    ASSERT_TRUE(plant->info().potless);
    const std::string out = logged([&] {
        guide->skip();
        EXPECT_TRUE(settle());
    });
    EXPECT_FALSE(plant->info().potless);
    EXPECT_EQ(plant->growth.model.care.water, 1.0);
    EXPECT_NE(out.find("guida: di nuovo nel vaso, annaffiata"), std::string::npos) << out;
    EXPECT_EQ(desk.plants().size(), 1u) << "no second plant";
    // The plant was taken out through the pot operations and put back by the guide, yet nothing is
    // left to undo.
    EXPECT_TRUE(mode->undoStack().empty());
}

TEST_F(GuideTest, TheLightQuestionNamesTheDesktopAndItsYesTurnsTheLightOn) {
    EXPECT_NE(Guide::lightText(desktop).find("PCManFM"), std::string::npos);
    EXPECT_NE(Guide::lightText({.kind = IconSourceChoice::Kind::nemo}).find("da Nemo,"), std::string::npos);
    // A choice left at its defaults gives the text for a desktop whose icons were not found.
    EXPECT_NE(Guide::lightText({}).find("non ne ha trovato nessuno"), std::string::npos);

    make().start();
    guide->go(Step::permission);
    EXPECT_EQ(bubbleTitle(), "Luce dalle icone");
    EXPECT_NE(bubbleText().find("PCManFM"), std::string::npos);
    // Button 0 is the yes. It turns the setting on and leads to the login step, which cannot ask
    // with a relative program path and so ends the guide.
    guide->bubble().tapped(0);
    EXPECT_TRUE(settings.get(Prefs::finderIcons));
    EXPECT_EQ(finished, 1) << "the program cannot open at login here: the guide ends";

    // With the light on already the question is not asked.
    make().start();
    // The setting left on by the first guide makes this one call run through `permission` and
    // `login` to `done`.
    const std::string out = logged([&] { guide->go(Step::permission); });
    EXPECT_NE(out.find("guida: login"), std::string::npos) << out;
    EXPECT_NE(out.find("guida: avvio al login non chiesto"), std::string::npos) << out;
    EXPECT_EQ(guide->step(), Step::done);
}

TEST_F(GuideTest, TheLoginQuestionIsAskedOnlyWhereTheEntryCanBeWrittenAndIsNotThere) {
    runnableProgram();
    make().start();
    guide->go(Step::login);
    EXPECT_EQ(bubbleTitle(), "Aprire Verdany all'accesso?");
    guide->bubble().tapped(0);
    EXPECT_TRUE(LoginItem::on(login));
    EXPECT_EQ(guide->step(), Step::done);

    make().start();
    const std::string out = logged([&] { guide->go(Step::login); });
    EXPECT_EQ(guide->step(), Step::done) << "the entry is there";
    // An entry that is already there ends the guide quietly. The line with "non chiesto" belongs
    // to a program that cannot be opened at login, as in the test above.
    EXPECT_EQ(out.find("non chiesto"), std::string::npos) << out;

    // The entry is removed so that the question comes again; button 1 is the no and must leave it
    // absent.
    LoginItem::set(false, login);
    make().start();
    guide->go(Step::login);
    const std::string no = logged([&] { guide->bubble().tapped(1); });
    EXPECT_NE(no.find("avvio al login: no"), std::string::npos) << no;
    EXPECT_FALSE(LoginItem::on(login));
}

TEST_F(GuideTest, ABubbleOrDelayedStepOfAGuideThatIsGoneDoesNothing) {
    make().start();
    guide->skip();
    ASSERT_EQ(delayed.size(), 1u);
    // Copied out of the list, so that the job can be called after its guide is destroyed. It then
    // has to notice by itself that the guide is gone.
    const std::function<void()> job = delayed[0].job;
    guide.reset();
    job();  // no crash, no step
    SUCCEED();
}

}  // namespace
}  // namespace verdany
