/*
 * Tests the palette with a real garden, desk and settings, while questions go to a fake that
 * records and answers them. A test usually prepares plants, speed or settings, then calls
 * `open()`, which starts gardening and builds the palette. After that it acts on buttons, cards or
 * the desk and reads the result from both the widgets and the state behind them. Changes of
 * selection and order reach the palette through the desk's callbacks; others need an explicit
 * `refresh()`.
 */
#include <gtest/gtest.h>

#include <set>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include "desktop/confirm_bubble.h"
#include "desktop/confirm_fakes.h"
#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "desktop/lati.h"
#include "garden/garden.h"
#include "garden/garden_fixture.h"
#include "garden/garden_view.h"
#include "garden/garden_window.h"
#include "garden/gardening_mode.h"
#include "palette/aside_plants.h"
#include "palette/palette.h"
#include "palette/palette_layout.h"
#include "palette/palette_speed.h"
#include "palette/plant_card.h"
#include "palette/plant_card_view.h"
#include "palette/speed_picker.h"
#include "panels/guide_book.h"
#include "panels/help_view.h"
#include "panels/icon_button.h"
#include "platform/localization.h"
#include "store/plant_store.h"

namespace verdany {
namespace {

// The palette over a real garden, wired as the application wires it.
class PaletteTest : public test::GardenDeskTest {
protected:
    void SetUp() override {
        GardenDeskTest::SetUp();
        GardeningMode::Services services = modeServices(confirm);
        // The mode asks for its palette through this factory, so the palette is built over the
        // garden the mode passes in and not one chosen by the fixture.
        services.makePalette = [this](Garden& g) -> std::unique_ptr<PaletteHooks> {
            return std::make_unique<Palette>(
                Palette::Services{.garden = g,
                                  .desk = desk,
                                  .time = *time,
                                  .screen = screen,
                                  .aside = aside,
                                  .confirm = confirm,
                                  .settings = settings,
                                  .clock = clock(),
                                  .endEditing = [] {},
                                  .undo = [] {},
                                  .autoCareOn = [this] { return autoCare; },
                                  .setAutoCare = [this](bool on) { autoCare = on; },
                                  .gentleOn = [this] { return gentle; },
                                  .setGentle = [this](bool on) { gentle = on; }});
        };
        mode = std::make_unique<GardeningMode>(std::move(services));
        // Without these two callbacks, a selection or a reorder made on the desk would leave the
        // cards as they were.
        desk.onSelectionChanged = [this] { refresh(); };
        desk.onOrderChanged = [this] { refresh(); };
    }

    void refresh() {
        // There may be no open garden yet, as when a test adds plants before `open()`; then there
        // is nothing to refresh.
        if (GardenHooks* open = garden.open()) open->refresh();
    }

    Palette& open() {
        mode->startEditing();
        // The cast holds because the factory in `SetUp` makes nothing but a `Palette`. The
        // reference is good only while that garden stays open.
        return *static_cast<Palette*>(mode->garden()->palette());
    }

    // Plant ids from back to front, the reverse of the cards: the column shows the front plant at
    // the top.
    std::vector<int64_t> order() const {
        std::vector<int64_t> ids;
        for (const auto& plant : desk.plants()) ids.push_back(plant->id);
        return ids;
    }

    // Declared before `aside`, which is given the store. Members are built in order of declaration
    // and destroyed in reverse, so the store outlives its user.
    PlantStore store{dir_ / "store"};
    AsidePlants aside{{.desk = desk,
                       .store = store,
                       .work = work,
                       .history = historyQueue(),
                       .saveIndex = [] {},
                       .refreshGarden = [this] { refresh(); }}};
    test::AnsweringConfirm confirm;
    bool autoCare = false;
    bool gentle = false;
};

TEST_F(PaletteTest, TheBarHoldsSeventeenButtonsAndFollowsTheGarden) {
    Palette& palette = open();
    EXPECT_EQ(palette.barButtons().size(), 17u);
    EXPECT_EQ(palette.toolButtons().size(), 6u);
    EXPECT_EQ(palette.barHeight(), 809);
    EXPECT_EQ(palette.desktopFrame().width, 64) << "no plants: the bar alone";
    // Undo starts disabled and dimmed to 0.35. It follows the garden's `setUndoEnabled`, not the
    // contents of a history.
    EXPECT_FALSE(palette.undoButton()->isEnabled());
    EXPECT_EQ(palette.undoButton()->alphaValue(), 0.35);

    mode->garden()->select(Tool::water);
    // A tool button's `tag` holds the number of its `Tool`, so the loop checks both that water is
    // marked and that the other five are not.
    for (IconButton* b : palette.toolButtons())
        EXPECT_EQ(b->chosen(), b->tag == static_cast<int>(Tool::water)) << b->help().title;
    mode->garden()->setHideLeaves(true);
    EXPECT_TRUE(palette.leavesButton()->chosen());
    // The title names what a click would do next: with the leaves hidden, it offers to show them.
    EXPECT_EQ(palette.leavesButton()->help().title, "Mostra le foglie");
    mode->garden()->setUndoEnabled(true);
    EXPECT_EQ(palette.undoButton()->alphaValue(), 1);
}

TEST_F(PaletteTest, ThePointerOverThePaletteCountsAsOverAPanel) {
    Palette& palette = open();
    GardenView& view = mode->garden()->view();
    QWindow* window = mode->garden()->window().windowHandle();
    ASSERT_NE(window, nullptr);
    const auto moveTo = [&](QPoint global) {
        // Moves the real cursor as well as sending the event, so the position is the same
        // whichever of the two the view reads. `sendEvent` delivers at once, with no turn of the
        // event loop.
        QCursor::setPos(global);
        QMouseEvent move(QEvent::MouseMove, window->mapFromGlobal(QPointF(global)), QPointF(global),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    };
    moveTo(palette.mapToGlobal(QPoint(20, 20)));
    EXPECT_TRUE(view.pointerOverPanel());
    // 200 points left of the palette's own edge is outside it, so the flag has to fall again.
    moveTo(palette.mapToGlobal(QPoint(-200, 20)));
    EXPECT_FALSE(view.pointerOverPanel());
}

TEST_F(PaletteTest, CardsUpdateInPlaceAndRebuildWhenThePlantsChange) {
    addPlant(0.1);
    addPlant(0.2);
    addPlant(0.3);
    Palette& palette = open();
    ASSERT_EQ(palette.cardViews().size(), 3u);
    EXPECT_EQ(palette.desktopFrame().width, 272);
    EXPECT_EQ(palette.cards().front().id, 3) << "the front plant comes first";

    // The pointers serve as identity: equal lists mean the same widgets were kept and updated, not
    // replaced by similar ones.
    const std::vector<PlantCardView*> before = palette.cardViews();
    std::vector<PlantCard> wetter = palette.cards();
    wetter[1].water = 0.75;
    palette.showCards(wetter);
    EXPECT_EQ(palette.cardViews(), before) << "one card's water level changes that card alone";
    EXPECT_EQ(palette.cardViews()[1]->card().water, 0.75);

    desk.select(1);
    EXPECT_EQ(palette.cardViews(), before) << "a new selection keeps the views";
    // Plant 1 is at the back, so its card is the last of three. No `refresh()` is needed here, as
    // the desk's selection callback does it.
    EXPECT_TRUE(palette.cards()[2].selected);

    addPlant(0.4);
    palette.refresh();
    EXPECT_EQ(palette.cardViews().size(), 4u);
    EXPECT_NE(palette.cardViews()[0], before[0]) << "a new plant rebuilds the column";
}

TEST_F(PaletteTest, DraggingACardThreeRowsUpMovesThePlantThreePlacesForward) {
    for (int i = 0; i < 5; ++i) addPlant(0.1 * i);
    Palette& palette = open();
    ASSERT_EQ(order(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    // The card of plant 1 is last in the column (row 4); it is dropped in row 1.
    PlantCardView* card = palette.cardViews()[4];
    ASSERT_EQ(card->card().id, 1);
    // A top of 117 is about 1.2 rows, so the card lands in row 1. Going from row 4 to row 1 is
    // three places toward the front, which turns 1 2 3 4 5 into 2 3 4 1 5.
    palette.drag(*card, 97 * 1 + 20);
    palette.drop(*card);
    EXPECT_EQ(order(), (std::vector<int64_t>{2, 3, 4, 1, 5}));
    EXPECT_EQ(palette.cards()[1].id, 1);

    // Dragged past the top and dropped back in its own row, a card only goes back to its place.
    PlantCardView* top = palette.cardViews()[0];
    palette.drag(*top, -300);
    EXPECT_EQ(top->y(), 0) << "kept inside the column";
    // The card was held at y 0, which is row 0, its own. The drop finds no distance to move and
    // the desk keeps its order.
    palette.drop(*top);
    EXPECT_EQ(order(), (std::vector<int64_t>{2, 3, 4, 1, 5}));
}

TEST_F(PaletteTest, RenamingRefusesATakenNameAndEscapeCancels) {
    addPlant(0.1);
    addPlant(0.2);
    Palette& palette = open();
    desk.plant(1)->customName = "Gigi";
    // The name was written straight into the plant, which bypasses the desk's callbacks, so the
    // cards must be told.
    palette.refresh();
    // Plant 2 was added last and stands in front, so its card is the first in the column.
    PlantCardView* second = palette.cardViews()[0];
    ASSERT_EQ(second->card().id, 2);

    second->beginRename();
    EXPECT_TRUE(palette.typing());
    // Spaces around the name and the case of its letters don't make it a different name: this is
    // trimmed to «gigi» and clashes with Gigi.
    second->nameField()->setText("  gigi ");
    second->commitRename();
    EXPECT_FALSE(palette.typing());
    ASSERT_EQ(confirm.questions.size(), 1u);
    EXPECT_EQ(confirm.questions[0].title, "Nome non cambiato");
    EXPECT_EQ(confirm.questions[0].detail, "Il nome «gigi» è già usato: Gigi sulla Scrivania.");
    // The refusal leaves the optional name empty, so the plant keeps having no name of its own.
    EXPECT_FALSE(desk.plant(2)->customName);

    second->beginRename();
    second->nameField()->setText("Pippo");
    // The key goes to the text field itself, where the typing happens. The text already differs
    // from the old name, so a rename by mistake would show.
    QTest::keyClick(second->nameField(), Qt::Key_Escape);
    EXPECT_FALSE(second->editingName());
    EXPECT_FALSE(desk.plant(2)->customName) << "Escape renames nothing";

    const std::string renamed = logged([&] {
        second->beginRename();
        second->nameField()->setText("Pippo");
        second->commitRename();
    });
    EXPECT_EQ(desk.plant(2)->customName, "Pippo");
    EXPECT_NE(renamed.find(" rinominata: Pippo"), std::string::npos) << renamed;
    EXPECT_EQ(palette.cards()[0].name, "Pippo");
}

TEST_F(PaletteTest, TheSpeedPickerPicksASpeedAndClosesWithTheShelf) {
    // Set before opening: 6 is the first speed of the picker's table, so its first button must
    // come up marked.
    time->setSpeed(6);
    Palette& palette = open();
    palette.toggleSpeedPicker();
    ASSERT_NE(palette.speedPicker(), nullptr);
    EXPECT_TRUE(palette.speedKey()->chosen());
    EXPECT_TRUE(palette.speedPicker()->buttons()[0]->chosen());
    palette.speedPicker()->buttons()[1]->click();
    // The picker goes away through the event loop and not inside the click, so the test waits for
    // it. The picker's pointer must not be used after this.
    EXPECT_TRUE(test::processEventsUntil([&] { return palette.speedPicker() == nullptr; }));
    EXPECT_EQ(time->speedIndex(), 9);
    EXPECT_FALSE(palette.speedKey()->chosen());

    // Time held by the scissors: the pause is the only mark, and a pick still sets the speed.
    mode->garden()->select(Tool::scissors);
    palette.toggleSpeedPicker();
    ASSERT_NE(palette.speedPicker(), nullptr);
    EXPECT_TRUE(palette.speedPicker()->pauseButton()->chosen());
    for (IconButton* b : palette.speedPicker()->buttons()) EXPECT_FALSE(b->chosen());
    // Closing by hand takes effect at once, unlike the close after a pick.
    palette.closeShelf();
    EXPECT_EQ(palette.speedPicker(), nullptr);
}

TEST_F(PaletteTest, TheSpeedKeyFollowsASpeedThePickerDoesNotOffer) {
    time->setSpeed(1);
    Palette& palette = open();
    // Asks the button anew on each call, so the same check can follow the title through the
    // changes below.
    const auto title = [&] { return palette.speedKey()->help().title; };
    EXPECT_EQ(title(), "Velocità: 1 ciclo ogni 10 s") << "the first start's speed";
    mode->garden()->select(Tool::scissors);
    EXPECT_EQ(title(), "Velocità: Pausa");
    mode->garden()->select(Tool::move);
    EXPECT_EQ(title(), "Velocità: 1 ciclo ogni 10 s") << "time runs again once the scissors are put down";

    time->startTurbo();
    // The turbo starts on the time object and not through the palette, so the key is refreshed by
    // hand.
    palette.refresh();
    EXPECT_EQ(title(), "Velocità: Turbo");
    // Choosing a speed ends the turbo, even when it is the speed that was set before it.
    time->setSpeed(1);
    palette.refresh();
    EXPECT_EQ(title(), "Velocità: 1 ciclo ogni 10 s") << "the turbo is over";
}

TEST_F(PaletteTest, CancellingTheGentleQuestionLeavesTheModeAlone) {
    Palette& palette = open();
    // The fake reads this when the question is asked, so it can be switched between the two
    // attempts.
    confirm.answerWith = false;
    palette.toggleGentle();
    ASSERT_EQ(confirm.questions.size(), 1u);
    EXPECT_EQ(confirm.questions[0].title, "Confermi di voler attivare la modalità Gentile?");
    // The palette changes the mode through `setGentle` only after a yes, so a no must leave the
    // fixture's flag untouched.
    EXPECT_FALSE(gentle);
    confirm.answerWith = true;
    palette.toggleGentle();
    EXPECT_TRUE(gentle);
}

TEST_F(PaletteTest, ThePositionIsSavedAndASavedCornerFarAwayIsIgnored) {
    // Must be stored before `open()`, since the corner is read when the palette is placed.
    settings.set(paletteTopLeft, "{5000, 5000}");
    Palette& palette = open();
    const Rect visible = palette.visibleFrame();
    const Rect frame = palette.desktopFrame();
    // With no plants the palette is the 64-point bar alone, set 24 points in from the right and
    // the top.
    EXPECT_EQ(frame.minX(), visible.maxX() - 64 - 24) << "the default corner";
    EXPECT_EQ(frame.maxY(), visible.maxY() - 24);
    // The unusable corner is overwritten with the one in use, so the next start reads a good
    // position.
    EXPECT_EQ(settings.get(paletteTopLeft), PaletteLayout::pointText({frame.minX(), frame.maxY()}))
        << "the first placement is saved";
}

// Hover help switched off or on, by the help button or by anyone else, shows on the help button.
TEST_F(PaletteTest, TheHelpButtonShowsHoverHelpAsTheSettingsHoldIt) {
    Palette& palette = open();
    EXPECT_TRUE(palette.infoButton()->chosen());
    palette.infoButton()->click();
    EXPECT_FALSE(settings.get(Prefs::infoTips));
    EXPECT_FALSE(palette.infoButton()->chosen());
    // The setting is changed without the button and without `refresh()`, so the palette has to
    // hear of it from the settings.
    settings.set(Prefs::infoTips, true);
    EXPECT_TRUE(palette.infoButton()->chosen());
}

// Hover help opens the guide book by section ids, so an id the book lacks would open its index in place of
// the section. The walk takes every help view of the open palette, its cards, each shelf and the speed
// picker, and the helps their looks switch to in other states.
TEST_F(PaletteTest, EverySectionTheHoverHelpNamesIsInTheGuideBook) {
    addPlant(0.1);
    Palette& palette = open();
    std::set<std::string> named;
    const auto walk = [&] {
        // Goes through all widgets of the application and not just the palette's children, because
        // shelves and the picker may be windows of their own. The set ignores repeats, so walking
        // again after each opening only adds new ids.
        for (QWidget* widget : QApplication::allWidgets()) {
            if (const auto* view = dynamic_cast<const HelpView*>(widget); view && view->help().guide)
                named.insert(*view->help().guide);
        }
    };
    walk();
    for (ShelfKind kind : {ShelfKind::pots, ShelfKind::species, ShelfKind::plants}) {
        palette.openShelf(kind);
        // Walks inside the loop, while this shelf is open; a single walk at the end would see only
        // what was left on screen.
        walk();
    }
    palette.toggleSpeedPicker();
    ASSERT_NE(palette.speedPicker(), nullptr);
    walk();

    std::vector<IconHelp> looks{CardLook::waterHelp(), CardLook::nutrientsHelp(), pauseHelp(),
                                IconHelp::timeLapse(), IconHelp::share()};
    // The roots help depends on the state of the pot, so it is asked for a whole, a cracked, a
    // broken and a missing pot. The one plant on the desk shows just one of these.
    for (const PlantCard& card :
         {PlantCard{}, PlantCard{.cracked = true}, PlantCard{.broken = true}, PlantCard{.potless = true}})
        looks.push_back(CardLook::rootsHelp(card));
    // Covers the whole speed enum and not only the four offered speeds, each running freely, held
    // and with a turbo.
    for (int64_t speed = 0; speed < static_cast<int64_t>(Speed::count); ++speed) {
        looks.push_back(speedKeyLook(speed, false, {}).help);
        looks.push_back(speedKeyLook(speed, true, {}).help);
        looks.push_back(speedKeyLook(speed, false, {.running = true, .cyclesLeft = 7}).help);
    }
    for (const IconHelp& help : looks)
        if (help.guide) named.insert(*help.guide);

    // The walk reached the help of every kind of control: the bar, the cards, the shelves, the picker.
    for (const char* id : {"giardinaggio-aprire", "attrezzi-rinvasa", "cura-giardiniere", "regalo-regala",
                           "vasi-tipi", "piante-da-parte", "tempo-turbo", "tempo-fermo", "vasi-crepa"})
        EXPECT_TRUE(named.contains(id)) << id;
    const std::vector<GuideChapter> book = GuideBook::chapters(Localization());
    // Names the missing section on failure, and goes on to the other ids so that one run reports
    // them all.
    for (const std::string& id : named) EXPECT_TRUE(GuideBook::find(book, id)) << id << " is not in the book";
}

}  // namespace
}  // namespace verdany
