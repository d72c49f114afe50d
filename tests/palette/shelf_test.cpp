/*
 * Runs the palette's shelves over a real garden: opening and closing, following the palette,
 * filling from the store, deleting, and dragging cards out. The fixture gives the palette a store
 * of plants set aside, a confirm that replies by itself, and lists that record the calls for time
 * lapses and sharing. Plants written to the store reach an open shelf when it is reloaded. Drags
 * are driven by mouse events sent to the card itself, and pass through the garden's InAppDrag to
 * whichever target lies under the pointer. The last tests check the dots, the card texts and the
 * panel's painting without a garden.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include "desktop/confirm_bubble.h"
#include "desktop/confirm_fakes.h"
#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "desktop/lati.h"
#include "desktop/species_card.h"
#include "garden/drag_types.h"
#include "garden/garden.h"
#include "garden/garden_fixture.h"
#include "garden/garden_view.h"
#include "garden/garden_window.h"
#include "garden/gardening_mode.h"
#include "palette/aside_plants.h"
#include "palette/palette.h"
#include "palette/rating_dots.h"
#include "palette/shelf_card.h"
#include "palette/shelf_panel.h"
#include "palette/speed_picker.h"
#include "panels/icon_button.h"
#include "pots/pot_kind.h"
#include "store/plant_store.h"

namespace verdany {
namespace {

// A drop target that takes every drag and keeps what the last one carried.
class RecordingTarget : public DropTarget {
public:
    // Entering counts as an update, so the strings are recorded from the drag's first event over
    // the target.
    bool dragEntered(const DragInfo& drag) override { return dragUpdated(drag); }
    bool dragUpdated(const DragInfo& drag) override {
        // Copied, so that a test can read them after the drag has moved on or ended.
        strings = *drag.strings;
        return true;
    }
    // The strings are kept on purpose when the drag leaves: the tests read the last ones carried.
    void dragExited(const DragInfo&) override {}
    bool dropPerformed(const DragInfo&) override {
        ++drops;
        return true;
    }
    DragStrings strings;
    int drops = 0;
};

QPoint centre(const QWidget* w) {
    return w->mapToGlobal(w->rect().center());
}

// A mouse event sent straight to `w`, as the widget holding the pointer receives it.
void mouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    const QPointF local = w->mapFromGlobal(QPointF(global));
    // Qt's rule for mouse events: a move names no button of its own and lists the held ones in
    // `buttons`; a press or release names the button that changed. Callers pass NoButton in
    // `buttons` for a release, since the button is already up.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, w->window()->mapFromGlobal(QPointF(global)), QPointF(global), button,
                      buttons, Qt::NoModifier);
    // sendEvent returns after the handler has run, so a test can check the result on its next
    // line.
    QApplication::sendEvent(w, &event);
}

// Whether `panel` stands 6 points left of the palette.
bool leftOf(const Palette& palette, const QWidget& panel) {
    // The point at x = width is the first one past the panel's right edge, so this compares edges
    // and not the last pixel.
    return panel.mapToGlobal(QPoint(panel.width(), 0)).x() + 6 == palette.mapToGlobal(QPoint(0, 0)).x();
}

// The gardening palette with its shelves over a real garden, and a store of plants set aside.
class ShelfTest : public test::GardenDeskTest {
protected:
    // Like the application, the mode makes its palette through the factory. openTimeLapse and
    // shareMenu only record their calls, so no window or menu opens.
    void SetUp() override {
        GardenDeskTest::SetUp();
        GardeningMode::Services services = modeServices(confirm);
        services.makePalette = [this](Garden& g) -> std::unique_ptr<PaletteHooks> {
            return std::make_unique<Palette>(Palette::Services{
                .garden = g,
                .desk = desk,
                .time = *time,
                .screen = screen,
                .aside = aside,
                .confirm = confirm,
                .settings = settings,
                .clock = clock(),
                .openTimeLapse = [this](const PlantState& s) { timeLapses.push_back(s.id); },
                .shareMenu =
                    [this](const PlantState& s, QWidget* anchor) {
                        shares.push_back({s.id, anchor});
                    }});
        };
        mode = std::make_unique<GardeningMode>(std::move(services));
    }

    Palette& open() {
        mode->startEditing();
        return *static_cast<Palette*>(mode->garden()->palette());
    }
    // Valid only after open(), since the mode has no garden before that.
    Garden& gardenNow() { return *mode->garden(); }

    // A plant set aside at `since`, with a thumbnail when `thumbnail` is set.
    PlantState setAside(const std::string& id, double since, bool thumbnail, bool potless = false) {
        PlantState s;
        s.id = id;
        // The number is taken from `since`, so a plant set aside at 300 is called "Ficus 300" and
        // can be told by its name.
        s.number = static_cast<int64_t>(since);
        s.species = "ficus";
        // With this cycle the card reads "giorno 20".
        s.cycle = 41;
        s.pot = "plastica-medio";
        if (potless) s.potless = true;
        s.onDesktop = false;
        s.asideSince = since;
        store.createFolder(id);
        store.writeState(s);
        if (thumbnail) {
            // The size is looked for again in the card's picture, which tells the stored thumbnail
            // from the leaf.
            QImage picture(280, 210, QImage::Format_ARGB32);
            picture.fill(Qt::darkGreen);
            picture.save(QString::fromStdString(store.thumbnailURL(id)->string()));
        }
        return s;
    }

    PlantStore store{dir_ / "store"};
    // Built from store, so it has to be declared after it.
    AsidePlants aside{{.desk = desk, .store = store, .work = work, .history = historyQueue()}};
    test::AnsweringConfirm confirm;
    std::vector<std::string> timeLapses;
    std::vector<std::pair<std::string, QWidget*>> shares;
};

TEST_F(ShelfTest, ShelvesOpenOneAtATimeBesideThePaletteAndTheirButtonsToggleThem) {
    Palette& palette = open();
    IconButton* pots = palette.shelfButton(ShelfKind::pots);
    IconButton* species = palette.shelfButton(ShelfKind::species);
    pots->click();
    ShelfPanel* shelf = palette.shelf();
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->kind(), ShelfKind::pots);
    EXPECT_TRUE(pots->chosen());
    ASSERT_EQ(shelf->cards().size(), PotKind::all().size());
    // 486 by 410: two rows of pots under the one-line header.
    EXPECT_EQ(shelf->size(), QSize(486, 56 + 10 + 168 * 2 + 8));
    // The fifth pot is the second one in the second row: x is 10 + 158, y is 168 + 8.
    EXPECT_EQ(shelf->cards()[4]->pos(), QPoint(168, 176));
    // 6 points left of the palette, its top 10 points above the button's.
    const QRect frame = shelf->globalFrame();
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge.
    EXPECT_EQ(frame.right() + 1, palette.mapToGlobal(QPoint(0, 0)).x() - 6);
    EXPECT_EQ(frame.top(), pots->mapToGlobal(QPoint(0, 0)).y() - 10);

    species->click();
    // Asked for again, as the pointer taken before the click belonged to the pots.
    shelf = palette.shelf();
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->kind(), ShelfKind::species) << "the species shelf takes the pots' place";
    EXPECT_FALSE(pots->chosen());
    EXPECT_TRUE(species->chosen());
    ASSERT_EQ(shelf->cards().size(), SpeciesCard::all().size());
    EXPECT_EQ(shelf->width(), 328) << "two columns";
    EXPECT_EQ(shelf->cards()[0]->height(), 196) << "four rating rows";
    // 27 + 96 + 27 = 150, so the picture is centred across the card.
    EXPECT_EQ(shelf->cards()[0]->imageView()->geometry(), QRect(27, 23, 96, 74))
        << "the sprout stands smaller";

    species->click();
    EXPECT_EQ(palette.shelf(), nullptr) << "its own button closes it";
    EXPECT_FALSE(species->chosen());

    // The picker and the shelves open in the same place, left of the palette, so each has to close
    // the other.
    palette.toggleSpeedPicker();
    palette.openShelf(ShelfKind::plants);
    EXPECT_EQ(palette.speedPicker(), nullptr) << "a shelf closes the speed picker";
    palette.toggleSpeedPicker();
    EXPECT_EQ(palette.shelf(), nullptr) << "and the picker the shelf";
    EXPECT_FALSE(palette.shelfButton(ShelfKind::plants)->chosen());
}

TEST_F(ShelfTest, AnOpenShelfFollowsThePaletteAsItsFrameChanges) {
    Palette& palette = open();
    IconButton* species = palette.shelfButton(ShelfKind::species);
    species->click();
    // Taken with no plant on the desk, so the palette has no card column yet.
    const QRect bare = palette.geometry();
    const int top = palette.shelf()->globalFrame().top();

    // The first plant planted gives the palette its column of cards: it grows to the left.
    const std::shared_ptr<Plant> plant = addPlant(0.1);
    palette.refresh();
    // If the palette had not moved, the check of the shelf's place below would prove nothing.
    ASSERT_NE(palette.geometry().left(), bare.left());
    ASSERT_NE(palette.shelf(), nullptr);
    EXPECT_TRUE(leftOf(palette, *palette.shelf()));
    EXPECT_EQ(palette.shelf()->globalFrame().top(), top) << "as high as it opened";

    // The last plant gone, the palette narrows again.
    desk.remove(*plant);
    // Back at its first width, the palette's left edge moves right and the shelf has to go with
    // it.
    palette.refresh();
    ASSERT_EQ(palette.width(), bare.width());
    EXPECT_TRUE(leftOf(palette, *palette.shelf()));
}

TEST_F(ShelfTest, TheSpeedPickerFollowsThePaletteAsItsFrameChanges) {
    Palette& palette = open();
    // The picker is opened before the frame changes, so its place must be worked out again and not
    // just once on opening.
    palette.toggleSpeedPicker();
    const QRect bare = palette.geometry();
    addPlant(0.1);
    palette.refresh();
    ASSERT_NE(palette.geometry().left(), bare.left());
    ASSERT_NE(palette.speedPicker(), nullptr);
    const SpeedPicker& picker = *palette.speedPicker();
    EXPECT_TRUE(leftOf(palette, picker));
    const QPoint key = palette.speedKey()->mapToGlobal(palette.speedKey()->rect().center());
    // Centres are rounded to whole points, so heights of odd and even size may differ by one.
    EXPECT_LE(std::abs(picker.mapToGlobal(picker.rect().center()).y() - key.y()), 1)
        << "level with the speed button";
}

TEST_F(ShelfTest, TheEmptyPlantsShelfSaysSoAndFillsWithThePlantsSetAside) {
    Palette& palette = open();
    palette.openShelf(ShelfKind::plants);
    ShelfPanel* shelf = palette.shelf();
    EXPECT_TRUE(shelf->cards().empty());
    EXPECT_EQ(shelf->size(), QSize(486, 248));
    // isVisibleTo asks whether the label would show with the shelf, so the answer does not depend
    // on the window being on screen.
    EXPECT_TRUE(shelf->emptyLabel()->isVisibleTo(shelf));
    EXPECT_EQ(shelf->emptyLabel()->text(), "Nessuna pianta conservata");
    const QPoint top = shelf->pos();

    // The older plant is written first, so the newest-first order checked below does not come from
    // the order of writing.
    setAside("bbbbbbbbbb", 200, false, true);
    setAside("aaaaaaaaaa", 300, true);
    // The shelf is refilled in place: the panel pointer taken while it was empty is used again
    // below.
    palette.reloadYourPlants();
    ASSERT_EQ(shelf->cards().size(), 2u);
    EXPECT_FALSE(shelf->emptyLabel()->isVisibleTo(shelf));
    EXPECT_EQ(shelf->pos(), top) << "a shelf on screen keeps its top left";

    const ShelfCard& newest = *shelf->cards()[0];
    EXPECT_EQ(newest.drag().type, plantDragType);
    EXPECT_EQ(newest.drag().value, "aaaaaaaaaa");
    EXPECT_TRUE(newest.imageOutside);
    EXPECT_EQ(newest.picture().size(), QSize(280, 210)) << "its stored thumbnail";
    EXPECT_NE(newest.shareButton(), nullptr);
    EXPECT_NE(newest.timeLapseButton(), nullptr);
    EXPECT_NE(newest.removeButton(), nullptr);
    EXPECT_EQ(newest.accessibleName().toStdString(),
              "Ficus 300, Ficus · giorno 20, Vaso medio in plastica nera");
    const ShelfCard& potless = *shelf->cards()[1];
    EXPECT_FALSE(potless.picture().isNull()) << "no thumbnail: the leaf";
    // Searched for and not compared whole, as only the potless line matters here.
    EXPECT_NE(potless.accessibleName().toStdString().find("Senza vaso"), std::string::npos);
}

// Whatever stands where a thumbnail belongs, the shelf opens at once and shows the leaf instead: a
// named pipe would block a reader that waits for a writer, and a huge file would take long to read.
TEST_F(ShelfTest, AThumbnailThatIsNoPictureFileNeverStallsTheShelf) {
    // None of the three gets a thumbnail, which leaves its path free for the pipe, the file and
    // the directory made below.
    setAside("pppppppppp", 300, false);
    setAside("gggggggggg", 200, false);
    setAside("dddddddddd", 100, false);
    const auto pipe = *store.thumbnailURL("pppppppppp");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto huge = *store.thumbnailURL("gggggggggg");
    // Makes an empty file first, because resize_file works only on one that exists.
    std::ofstream{huge};
    // 64 shifted left by 20 is 64 MiB. No data is written; only the length is set.
    std::filesystem::resize_file(huge, std::uintmax_t{64} << 20);
    // A directory has a path like any file but cannot be read as a picture.
    std::filesystem::create_directory(*store.thumbnailURL("dddddddddd"));

    // A reader stuck on the pipe is let go after a while, so that a fault fails here instead of hanging.
    std::atomic<bool> opened = false;
    std::atomic<bool> stuck = false;
    std::thread rescue([&] {
        const auto start = std::chrono::steady_clock::now();
        while (!opened) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // For the first 3 seconds the thread only waits, so a shelf that opens normally is
            // never disturbed. After that it tries the pipe every 50 ms until the shelf has
            // opened.
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) continue;
            // Opening for writing without blocking succeeds only while a reader waits on the pipe.
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            // Without a reader this open fails at once and writer is negative. With one, opening
            // and then closing the pipe gives the reader an end of file, which lets it go on.
            if (writer >= 0) {
                stuck = true;
                ::close(writer);
            }
        }
    });
    Palette& palette = open();
    palette.openShelf(ShelfKind::plants);
    // Set once openShelf has returned; the thread sees it after its present sleep of 50 ms and
    // ends.
    opened = true;
    // Joined before the first assertion that can leave the test: destroying a thread that is still
    // joinable ends the whole program.
    rescue.join();
    EXPECT_FALSE(stuck) << "the shelf waited on the pipe";
    ASSERT_EQ(palette.shelf()->cards().size(), 3u);
    for (const ShelfCard* card : palette.shelf()->cards())
        EXPECT_FALSE(card->picture().isNull()) << "the leaf";
}

TEST_F(ShelfTest, APlantCardsButtonsAskBeforeDeletingAndReachTheTimeLapseAndShare) {
    setAside("cccccccccc", 100, true);
    Palette& palette = open();
    palette.openShelf(ShelfKind::plants);
    ShelfCard* card = palette.shelf()->cards().at(0);
    card->timeLapseButton()->click();
    EXPECT_EQ(timeLapses, std::vector<std::string>{"cccccccccc"});
    card->shareButton()->click();
    ASSERT_EQ(shares.size(), 1u);
    // The anchor is only compared as a pointer, to show which widget the menu was given.
    EXPECT_EQ(shares[0].second, card->shareButton()) << "the menu hangs from the share button";

    // Set before the click, because this fake gives its answer without further help from the test.
    confirm.answerWith = false;
    card->removeButton()->click();
    ASSERT_EQ(confirm.questions.size(), 1u);
    EXPECT_EQ(confirm.questions[0].title, "Eliminare Ficus 100?");
    EXPECT_NE(confirm.questions[0].detail.find("il suo vaso"), std::string::npos);
    // Both queues are emptied before looking at the disk, so a deletion started by mistake would
    // have happened by now.
    work.drain();
    historyQueue().drain();
    EXPECT_TRUE(std::filesystem::exists(*store.folder("cccccccccc"))) << "cancelled: nothing goes";

    confirm.answerWith = true;
    card->removeButton()->click();
    // The shelf empties on a later turn of the event loop, so it is waited for. The card pointer
    // must not be used after this.
    EXPECT_TRUE(test::processEventsUntil([&] { return palette.shelf()->cards().empty(); }));
    EXPECT_FALSE(std::filesystem::exists(*store.folder("cccccccccc")));
}

TEST_F(ShelfTest, APotCardDragsItsOneStringOnceThePointerMovedFourPoints) {
    Palette& palette = open();
    palette.openShelf(ShelfKind::pots);
    // The second card, which has to carry the id of the second entry in PotKind::all().
    ShelfCard* card = palette.shelf()->cards().at(1);
    InAppDrag& drags = gardenNow().drags();
    RecordingTarget target;
    drags.addTarget(&gardenNow().view(), &target);
    const QPoint press = centre(card);
    const QPoint inGarden(300, 450);
    // The point stands for the bare garden, so the test stops if the palette covers it.
    ASSERT_FALSE(palette.covers(inGarden));

    mouse(card, QEvent::MouseButtonPress, press, Qt::LeftButton);
    EXPECT_TRUE(card->pressed());
    // A move of 2 and 2 is √8, about 2.8 points, short of the 4 that start a drag.
    mouse(card, QEvent::MouseMove, press + QPoint(2, 2), Qt::LeftButton);
    mouse(card, QEvent::MouseButtonRelease, press + QPoint(2, 2), Qt::NoButton);
    EXPECT_FALSE(drags.active()) << "2.8 points is a click";
    // The sequence would have moved on if a drag had begun and ended, so 0 shows that none did.
    EXPECT_EQ(drags.sequence(), 0);
    EXPECT_FALSE(card->pressed());

    mouse(card, QEvent::MouseButtonPress, press, Qt::LeftButton);
    // Exactly 4 points, so the limit itself already starts the drag.
    mouse(card, QEvent::MouseMove, press + QPoint(0, 4), Qt::LeftButton);
    ASSERT_TRUE(drags.active());
    EXPECT_TRUE(card->dragging());
    EXPECT_EQ(card->alphaValue(), 0.45);
    EXPECT_TRUE(drags.pictureShown()) << "over the shelf the pot shows";
    EXPECT_EQ(drags.pictureWidget()->size(), QSize(110, 110));

    // The move still goes to the card, which holds the pointer from the press on, while the drag
    // looks for its target under the global position.
    mouse(card, QEvent::MouseMove, inGarden, Qt::LeftButton);
    EXPECT_FALSE(drags.pictureShown()) << "over the garden the garden draws the pot";
    EXPECT_EQ(target.strings, (DragStrings{{potDragType, PotKind::all()[1].id}}));
    mouse(card, QEvent::MouseMove, press, Qt::LeftButton);
    EXPECT_TRUE(drags.pictureShown()) << "back over the shelf";
    mouse(card, QEvent::MouseMove, inGarden, Qt::LeftButton);
    // The release over the garden makes the one drop; the earlier moves over it were only updates.
    mouse(card, QEvent::MouseButtonRelease, inGarden, Qt::NoButton);
    EXPECT_EQ(target.drops, 1);
    EXPECT_FALSE(drags.active());
    EXPECT_FALSE(card->dragging());
    EXPECT_EQ(card->alphaValue(), 1) << "dropped";

    // Let go over the shelf, where nothing takes it.
    mouse(card, QEvent::MouseButtonPress, press, Qt::LeftButton);
    // All of this drag stays over the shelf, away from the recording target, so the count of drops
    // has to remain at 1.
    mouse(card, QEvent::MouseMove, press + QPoint(10, 0), Qt::LeftButton);
    ASSERT_TRUE(drags.active());
    mouse(card, QEvent::MouseButtonRelease, press + QPoint(10, 0), Qt::NoButton);
    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(card->alphaValue(), 1) << "not dropped";
    // The target is a local of this test while the garden lives on, so it is taken out before it
    // goes out of scope.
    drags.removeTarget(&gardenNow().view());
}

TEST_F(ShelfTest, APlantCardKeepsItsPictureAllTheWayAndTheShelfReloadsAfter) {
    setAside("dddddddddd", 100, true);
    Palette& palette = open();
    palette.openShelf(ShelfKind::plants);
    ShelfCard* card = palette.shelf()->cards().at(0);
    InAppDrag& drags = gardenNow().drags();
    const QPoint press = centre(card);
    mouse(card, QEvent::MouseButtonPress, press, Qt::LeftButton);
    // 5 points to the side, enough to start the drag.
    mouse(card, QEvent::MouseMove, press + QPoint(5, 0), Qt::LeftButton);
    mouse(card, QEvent::MouseMove, QPoint(300, 450), Qt::LeftButton);
    // A pot's picture is hidden over the garden; a plant's stays.
    EXPECT_TRUE(drags.pictureShown()) << "the plant itself is carried";
    mouse(card, QEvent::MouseButtonRelease, QPoint(300, 450), Qt::NoButton);
    // The release is still being handled by this card, so refilling the shelf at that point would
    // destroy the card inside its own event handler.
    EXPECT_EQ(palette.shelf()->cards().at(0), card) << "the shelf is refilled later, not inside the drag";
    // `card` is only compared here, not dereferenced, as the refill may have destroyed it. at(0)
    // also needs the plant to be on the shelf still.
    EXPECT_TRUE(test::processEventsUntil([&] { return palette.shelf()->cards().at(0) != card; }));
}

TEST_F(ShelfTest, TheGardenFindsThePaletteAndItsShelvesUnderThePointerAndRingsThem) {
    Palette& palette = open();
    const QPoint onPalette = centre(palette.undoButton());
    const QPoint far(300, 450);
    EXPECT_TRUE(palette.overPalette(onPalette));
    EXPECT_FALSE(palette.overPalette(far));
    EXPECT_FALSE(palette.overYourPlants(onPalette));
    // showPotShelf marks whatever can stand for the pots at that moment: the button while the
    // shelf is closed, the shelf's ring once it is open.
    palette.showPotShelf(true);
    EXPECT_TRUE(palette.shelfButton(ShelfKind::pots)->chosen()) << "no pot shelf: its button is marked";
    palette.showPotShelf(false);
    EXPECT_FALSE(palette.shelfButton(ShelfKind::pots)->chosen());
    EXPECT_TRUE(palette.isShelfButton(centre(palette.shelfButton(ShelfKind::species))));
    // The speed button counts among the shelf buttons too, as it opens a panel in the same place.
    EXPECT_TRUE(palette.isShelfButton(centre(palette.speedKey())));
    EXPECT_FALSE(palette.isShelfButton(onPalette));

    palette.openShelf(ShelfKind::pots);
    ShelfPanel* pots = palette.shelf();
    EXPECT_TRUE(palette.overPalette(centre(pots))) << "a pot over the pot shelf goes back among the pots";
    palette.showPotShelf(true);
    EXPECT_TRUE(pots->highlighted());
    EXPECT_EQ(pots->ringWidth(), 3);
    // The pots shelf is open and ringed, so a call meant for plants has to leave its ring alone.
    palette.highlightYourPlants(false);
    EXPECT_TRUE(pots->highlighted()) << "only the plants shelf answers for plants";
    palette.showPotShelf(false);
    EXPECT_EQ(pots->ringWidth(), 0);

    palette.openShelf(ShelfKind::plants);
    ShelfPanel* plants = palette.shelf();
    EXPECT_TRUE(palette.overYourPlants(centre(plants)));
    EXPECT_FALSE(palette.overYourPlants(far));
    // Unlike the pot shelf, the plants shelf is not part of the palette for this question, so the
    // garden can tell putting a pot back from setting a plant aside.
    EXPECT_FALSE(palette.overPalette(centre(plants)));
    palette.highlightYourPlants(true);
    EXPECT_EQ(plants->ringWidth(), 3);

    // While something is carried from the garden the shelf goes under the garden view.
    GardenWindow& window = gardenNow().window();
    // childAt takes window coordinates and gives the innermost visible widget, so it tells which
    // of two overlapping ones is on top.
    const auto topAt = [&](QPoint global) { return window.childAt(window.mapFromGlobal(global)); };
    gardenNow().raiseOverPanels(true);
    EXPECT_EQ(topAt(centre(plants)), &gardenNow().view());
    // The shelf is found by its place and not by asking which widget is on top.
    EXPECT_TRUE(palette.overYourPlants(centre(plants))) << "and still counts as under the pointer";
    gardenNow().raiseOverPanels(false);
    // The innermost widget is something inside the shelf, so the shelf is looked for among its
    // ancestors.
    EXPECT_TRUE(plants->isAncestorOf(topAt(centre(plants))));
}

TEST_F(ShelfTest, AShelfUnderTheGardenViewStillShowsThroughIt) {
    Palette& palette = open();
    palette.openShelf(ShelfKind::plants);
    ShelfPanel* plants = palette.shelf();
    GardenWindow& window = gardenNow().window();
    // Below the title, where the glass alone shows.
    const QPoint glass = window.mapFromGlobal(plants->mapToGlobal(QPoint(plants->width() / 2, 50)));
    // Grabs the window as painted and reads one pixel's alpha. The picture is in device pixels, so
    // a point at x 100 is read at 200 when the ratio is 2.
    const auto alphaAt = [&] {
        const QImage picture = window.grab().toImage();
        const double ratio = picture.devicePixelRatio();
        return picture
            .pixelColor(QPoint(static_cast<int>(glass.x() * ratio), static_cast<int>(glass.y() * ratio)))
            .alpha();
    };
    // Measured with the shelf on top, as the level to keep once the view lies over it.
    const int above = alphaAt();
    ASSERT_GT(above, 200) << "the glass itself";
    gardenNow().raiseOverPanels(true);
    EXPECT_GE(alphaAt(), above) << "the view draws the dimming and the carried plant over the shelf, and "
                                   "never clears what stands under it";
    gardenNow().raiseOverPanels(false);
}

TEST_F(ShelfTest, AClickOnTheGardenClosesTheShelfAndADragThereDoesNot) {
    Palette& palette = open();
    Garden& g = gardenNow();
    const QPoint garden(300, 450);
    // Says whether the shelf is open, so each part of the test can make sure it starts with one.
    const auto openPots = [&] {
        palette.openShelf(ShelfKind::pots);
        return palette.shelf() != nullptr;
    };
    ASSERT_TRUE(openPots());
    // Press and release are handed straight to the garden's monitor, so the distance between them
    // is exact.
    g.closeShelfOnClick(QEvent::MouseButtonPress, garden);
    g.closeShelfOnClick(QEvent::MouseButtonRelease, garden + QPoint(4, 0));
    EXPECT_NE(palette.shelf(), nullptr) << "a drag of 4 points";
    g.closeShelfOnClick(QEvent::MouseButtonPress, garden);
    // 3 points still count as a click and 4 as a drag, the same limit that starts a drag on a
    // card.
    g.closeShelfOnClick(QEvent::MouseButtonRelease, garden + QPoint(3, 0));
    EXPECT_EQ(palette.shelf(), nullptr) << "a click";

    ASSERT_TRUE(openPots());
    // If the press closed the shelf, the button's own click would find none open and open it
    // again.
    g.closeShelfOnClick(QEvent::MouseButtonPress, centre(palette.shelfButton(ShelfKind::pots)));
    EXPECT_NE(palette.shelf(), nullptr) << "the shelf button toggles it itself";
    g.closeShelfOnClick(QEvent::MouseButtonPress, centre(palette.shelf()));
    g.closeShelfOnClick(QEvent::MouseButtonRelease, centre(palette.shelf()));
    EXPECT_NE(palette.shelf(), nullptr) << "a click on the shelf";
    // No release follows: on the palette outside its shelf buttons the press alone closes the
    // shelf.
    g.closeShelfOnClick(QEvent::MouseButtonPress, centre(palette.undoButton()));
    EXPECT_EQ(palette.shelf(), nullptr) << "a press elsewhere on the palette";

    // The garden window's own clicks reach the monitor.
    ASSERT_TRUE(openPots());
    QWindow* handle = g.window().windowHandle();
    ASSERT_NE(handle, nullptr);
    // This click goes through the window's own event delivery, which shows that the monitor is
    // really connected and not only right when called by hand.
    QTest::mouseClick(handle, Qt::LeftButton, {}, handle->mapFromGlobal(garden));
    EXPECT_EQ(palette.shelf(), nullptr);
}

TEST(RatingDots, TwoAndAHalfShowsTwoFullDotsAHalfAndTwoOutlines) {
    using Dot = RatingDots::Dot;
    std::vector<Dot> dots;
    // Dot k is full while the level reaches k. At 2.5 dots 1 and 2 are full, the third gets the
    // half left over, and 4 and 5 stay outlines.
    for (int k = 1; k <= 5; ++k) dots.push_back(RatingDots::dot(2.5, k));
    EXPECT_EQ(dots, (std::vector<Dot>{Dot::full, Dot::full, Dot::half, Dot::outline, Dot::outline}));
    EXPECT_EQ(RatingDots::dot(5, 5), Dot::full);
    EXPECT_EQ(RatingDots::dot(0, 1), Dot::outline);

    // Painted: the third dot's left half is inked, its right half only at the edge.
    test::qtApp();
    RatingDots view;
    // At 47 wide the middle dot is centred at 23.5, between the columns 21 and 24 sampled below.
    view.resize(47, 12);
    view.setLevel(2.5);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before its alpha can mean anything.
    image.fill(Qt::transparent);
    view.render(&image);
    const auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    // The limits are loose because smoothed edges give alphas in between.
    EXPECT_GT(alpha(13, 6), 200) << "the centre of a full dot";
    EXPECT_GT(alpha(21, 6), 200) << "the left half of the third";
    EXPECT_LT(alpha(24, 6), 40) << "the right half of the third";
    EXPECT_LT(alpha(33, 6), 40) << "the inside of an outline";
    EXPECT_GT(alpha(30, 6), 60) << "an outline's edge";
}

// The colon that ends the label is dropped when it is read out, and the locale decides the decimal
// sign: 2.5 becomes "2,5" in Italian.
TEST(ShelfCard, ReadsItsRatingsOutInTheLocalesNumbers) {
    EXPECT_EQ(
        ShelfCard::accessibleText("Terracotta medio", {}, {{"Capienza:", 2.5}}, QLocale(QLocale::Italian)),
        "Terracotta medio, Capienza 2,5 su 5");
    EXPECT_EQ(ShelfCard::accessibleText("Gigi", {"Ficus · giorno 3", "Senza vaso"}, {}, QLocale::c()),
              "Gigi, Ficus · giorno 3, Senza vaso");
}

TEST(ShelfCard, ItsLinesTakeARowEachCutAtTheirTail) {
    test::qtApp();
    QFont font;
    // A size in pixels, so that the 130 points of room do not depend on the screen's resolution.
    font.setPixelSize(10);
    const QFontMetrics metrics(font);
    const auto rows = [&](const std::vector<std::string>& lines) {
        return ShelfCard::linesText(lines, metrics, 130).split('\n');
    };
    EXPECT_EQ(rows({"Ficus · giorno 3", "Senza vaso"}), (QStringList{"Ficus · giorno 3", "Senza vaso"}));

    // Three lines go in and two come out. The first two are each too long, so each is cut by
    // itself and neither runs on into the next row.
    const QStringList cut =
        rows({"Latifoglia del Nord · giorno 80", "Vaso medio in solida terracotta", "una terza riga"});
    ASSERT_EQ(cut.size(), 2) << "at most two rows, the pot's line among them";
    EXPECT_TRUE(cut[0].startsWith("Latifoglia del Nord")) << cut[0].toStdString();
    EXPECT_TRUE(cut[1].startsWith("Vaso medio")) << cut[1].toStdString();
    for (const QString& row : cut) {
        EXPECT_LE(metrics.horizontalAdvance(row), 130) << row.toStdString();
        EXPECT_TRUE(row.endsWith(QChar(0x2026))) << row.toStdString();
    }
}

TEST(ShelfPanel, TheGlassShowsBetweenTheCards) {
    test::qtApp();
    QWidget window;
    // Without this the window would have an opaque background of its own, and the glass could not
    // be judged by its alpha.
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(600, 500);
    // Declared before the cards that refer to it, so it is destroyed after them.
    InAppDrag drags;
    ShelfPanel panel(&window, {.kind = ShelfKind::pots});
    std::vector<std::unique_ptr<ShelfCard>> cards;
    // Six cards fill both rows of the pots shelf.
    for (int i = 0; i < 6; ++i)
        cards.push_back(std::make_unique<ShelfCard>(drags, ShelfCard::Options{.placeholder = "hourglass"}));
    // The panel takes ownership of the cards; the vector here is not used again.
    panel.show(std::move(cards));
    window.show();
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    panel.render(&image);
    // A point in the header, above the cards, gives the alpha of the bare glass.
    const int header = qAlpha(image.pixel(20, 20));
    EXPECT_GT(header, 200);
    // The first card ends at 10 + 150 = 160 and the second starts at 168, so 164 is the middle of
    // the gap. The alpha must be equal and not just close: a background painted by the scroll area
    // or the grid would raise it.
    EXPECT_EQ(qAlpha(image.pixel(164, 150)), header) << "between the first two cards";
}

}  // namespace
}  // namespace verdany
