/*
 * Drives a real Palette, made through GardeningMode's makePalette hook, the way a gardener would:
 * with clicks, keys and renames. One test follows the keyboard focus between the garden view, a
 * card, a shelf and a name field. The other puts the palette through its looks under a marked
 * English table, gathers the texts of the widgets and questions after each step and fails on text
 * that came from no entry. A palette exists only while the mode has a garden, so each test opens
 * the mode before asking for one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWindow>
#include <nlohmann/json.hpp>

#include "desktop/confirm_bubble.h"
#include "desktop/confirm_fakes.h"
#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "desktop/speed.h"
#include "garden/garden.h"
#include "garden/garden_fixture.h"
#include "garden/garden_view.h"
#include "garden/garden_window.h"
#include "garden/gardening_mode.h"
#include "palette/aside_plants.h"
#include "palette/palette.h"
#include "palette/plant_card_view.h"
#include "palette/shelf_card.h"
#include "palette/shelf_panel.h"
#include "palette/speed_picker.h"
#include "panels/floating_panel.h"
#include "panels/guide_bubble.h"
#include "panels/help_view.h"
#include "panels/icon_button.h"
#include "panels/info_tip.h"
#include "panels/rich_label.h"
#include "panels/window_levels.h"
#include "platform/localization.h"
#include "store/plant_store.h"

namespace verdany {
namespace {

// The palette as the application makes it, with its hover tip, over a garden whose questions wait for
// their answer; the gardener asks one.
class PaletteUserTest : public test::GardenDeskTest {
protected:
    // The base fixture is set up first. The factory captures this and runs only when the mode
    // needs a palette, so it reads desk, time and the other fixture members at that moment and not
    // here.
    void SetUp() override {
        GardenDeskTest::SetUp();
        GardeningMode::Services services = modeServices(confirm);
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
                                  .autoCareOn = [] { return false; },
                                  .setAutoCare = [](bool) {},
                                  .gentleOn = [this] { return gentle; },
                                  .setGentle = [this](bool on) { gentle = on; },
                                  .callGardener =
                                      [this](int64_t) {
                                          // answered stays empty until the question gets its
                                          // reply, so a test can tell "not answered yet" from
                                          // "answered no".
                                          confirm.ask({.title = "Chiamare il giardiniere?"},
                                                      [this](bool yes) { answered = yes; });
                                      },
                                  .tips = &tips});
        };
        mode = std::make_unique<GardeningMode>(std::move(services));
    }

    // The current Localization is shared by the whole process. Putting a default one back here,
    // even after a failed assertion, keeps the marked table out of the tests that run next.
    void TearDown() override {
        GardenDeskTest::TearDown();
        Localization::setCurrent(Localization());
    }

    // The cast holds because SetUp's factory makes nothing but a Palette. The reference is good
    // only while the mode keeps its garden.
    Palette& open() {
        mode->startEditing();
        return *static_cast<Palette*>(mode->garden()->palette());
    }

    // store is declared before aside because aside is built with it; members are destroyed in
    // reverse order, so the store also outlives it.
    PlantStore store{dir_ / "store"};
    AsidePlants aside{{.desk = desk, .store = store, .work = work, .history = historyQueue()}};
    test::WaitingConfirm confirm;
    // The tip's clock stands still at 0, so no time passes for it during a test.
    InfoTip tips{{.clock = [] { return 0.0; }}};
    // The palette reads this through gentleOn and writes it through setGentle.
    bool gentle = false;
    std::optional<bool> answered;
};

// After each click two things are checked: the view has the focus, and a key sent to the window
// really does its work.
TEST_F(PaletteUserTest, KeysStayWithTheGardenAfterClicksOnCardsAndShelves) {
    addPlant(0.1);
    Palette& palette = open();
    QWidget& window = mode->garden()->window();
    GardenView& view = mode->garden()->view();
    std::vector<PlantCard> cards = palette.cards();
    // This is a copy, so marking the card dead changes what the palette shows and not the plant on
    // the desk. A dead card is the one with the gardener's button.
    cards[0].dead = true;
    palette.showCards(cards);
    // The view is fetched after showCards, which may change the card views.
    PlantCardView& card = *palette.cardViews()[0];
    // Gives the tag of the first chosen tool button, or -1 when none is chosen, which equals no
    // Tool compared here.
    const auto chosenTool = [&]() -> int {
        for (IconButton* b : palette.toolButtons())
            if (b->chosen()) return b->tag;
        return -1;
    };
    // The key goes to the native window and not to a chosen widget, so Qt delivers it by focus as
    // it does for a real key press.
    const auto key = [&](Qt::Key k) { QTest::keyClick(window.windowHandle(), k); };

    QTest::mouseClick(card.gardenerButton(), Qt::LeftButton);
    ASSERT_TRUE(confirm.waiting()) << "the gardener asks";
    EXPECT_EQ(window.focusWidget(), &view) << "a click on a card's icon";
    key(Qt::Key_Return);
    EXPECT_EQ(answered, true) << "Return answers the question";

    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 80));
    EXPECT_EQ(window.focusWidget(), &view) << "a click on the card itself";
    key(Qt::Key_2);
    EXPECT_EQ(chosenTool(), static_cast<int>(Tool::water));

    palette.shelfButton(ShelfKind::species)->click();
    // An assertion that stops the test, since the next line dereferences the shelf.
    ASSERT_NE(palette.shelf(), nullptr);
    QTest::mouseClick(palette.shelf()->cards().at(0), Qt::LeftButton);
    EXPECT_EQ(window.focusWidget(), &view) << "a click on a shelf card";
    key(Qt::Key_3);
    EXPECT_EQ(chosenTool(), static_cast<int>(Tool::fertilizer));

    // Only a name being typed takes the keys, and gives them back.
    card.beginRename();
    EXPECT_EQ(window.focusWidget(), card.nameField());
    card.commitRename();
    // The focus may come back only on a later turn of the event loop, so it is waited for.
    EXPECT_TRUE(test::processEventsUntil([&] { return window.focusWidget() == &view; }));

    key(Qt::Key_Escape);
    // Ending the mode does away with the garden, and the window, view, palette and card references
    // go stale with it. Nothing may use them after this.
    EXPECT_TRUE(test::processEventsUntil([&] { return mode->garden() == nullptr; }))
        << "Escape ends the mode";
}

// The English table with every text between ⟦ and ⟧: a shown text with letters outside the marks came
// from no entry.
Localization markedEnglish() {
    // Reads the table from the source tree, a flat object of key to text. A missing file or a
    // value that is not a string makes the JSON library throw, which fails the test.
    std::ifstream in(std::filesystem::path(VERDANY_SOURCE_DIR) / "resources" / "localization" / "en.json");
    const nlohmann::json table = nlohmann::json::parse(in);
    std::map<std::string, std::string> marked;
    for (auto it = table.begin(); it != table.end(); ++it)
        marked[it.key()] = "⟦" + it.value().get<std::string>() + "⟧";
    return Localization(std::move(marked));
}

// The texts that widgets show, kept when they hold letters that no English entry gave: what each widget
// says of itself and shows, and the hover tip of each one that explains itself.
class ShownTexts {
public:
    explicit ShownTexts(InfoTip& tips) : tips_(tips) {}

    // Strips the marked spans and keeps the text if a letter is left. `where` only labels the
    // report.
    void add(const char* where, const QString& text) {
        // Marks nest where an English text fills another, and a label cut at its tail may lose the
        // closing marks with the rest.
        static const QRegularExpression marked("⟦[^⟦⟧]*(⟧|$)");
        // This one word may stand unmarked in a text.
        QString rest = QString(text).remove("Verdany");
        // Each pass removes the innermost spans, until a pass removes nothing. "⟦a ⟦b⟧ c⟧" has 9
        // characters, then 6 without "⟦b⟧", then 0, and one more pass sees no change. Starting at
        // -1 makes the first pass run even on an empty text.
        for (qsizetype before = -1; before != rest.size();) {
            before = rest.size();
            rest.remove(marked);
        }
        // Only letters count, so digits, spaces and signs such as "·" may stand outside the marks.
        if (std::any_of(rest.begin(), rest.end(), [](QChar c) { return c.isLetter(); }))
            untranslated_.insert(std::string(where) + ": " + text.toStdString());
    }

    // findChildren gives descendants only, so the root is added by hand. Hidden widgets are read
    // too, as nothing here asks for visibility.
    void collect(QWidget& root) {
        std::vector<QWidget*> widgets{&root};
        for (QWidget* w : root.findChildren<QWidget*>()) widgets.push_back(w);
        for (QWidget* w : widgets) {
            const char* kind = w->metaObject()->className();
            add(kind, w->windowTitle());
            add(kind, w->accessibleName());
            add(kind, w->toolTip());
            // Rich text is turned into plain text first, because the letters in its tags would
            // count as untranslated.
            if (auto* label = qobject_cast<QLabel*>(w))
                add(kind, Qt::mightBeRichText(label->text())
                              ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                              : label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(w)) add(kind, button->text());
            if (auto* field = qobject_cast<QLineEdit*>(w)) add(kind, field->placeholderText());
            // The button holds its caption as it is before the lookup, so the lookup is done here.
            if (auto* icon = dynamic_cast<IconButton*>(w))
                add("caption", QString::fromStdString(localized(icon->caption())));
            auto* help = dynamic_cast<HelpView*>(w);
            // collect runs again after each change of look, so a help already shown is skipped and
            // each distinct one opens its tip once.
            if (help && !help->help().title.empty() &&
                std::find(tipped_.begin(), tipped_.end(), help->help()) == tipped_.end()) {
                tipped_.push_back(help->help());
                // The tip is opened for real, so its texts are read from the labels and links it
                // builds. The small rectangle is just a place to point at.
                tips_.show(help->help(), {0, 0, 20, 20}, paletteLevel);
                for (QWidget* t : tips_.panel()->findChildren<QWidget*>()) {
                    if (auto* label = dynamic_cast<RichLabel*>(t)) add("tip", label->plainText());
                    if (auto* link = qobject_cast<QAbstractButton*>(t)) add("tip link", link->text());
                }
                tips_.hide();
            }
        }
    }

    // cancel is optional and is read only when the question has one.
    void collect(const ConfirmQuestion& question) {
        for (const std::string& text : {question.title, question.detail, question.ok})
            add("question", QString::fromStdString(text));
        if (question.cancel) add("question", QString::fromStdString(*question.cancel));
    }

    const std::set<std::string>& untranslated() const { return untranslated_; }

private:
    InfoTip& tips_;
    std::vector<IconHelp> tipped_;
    // A set, so a text met in many looks is reported once for each kind of widget.
    std::set<std::string> untranslated_;
};

TEST_F(PaletteUserTest, EveryTextOfThePaletteItsCardsShelvesAndTipsHasAnEnglishEntry) {
    // Installed before the palette is opened, so the widgets built from here on take their texts
    // from the marked table.
    Localization::setCurrent(markedEnglish());
    addPlant(0.1);
    // The second plant is there for its name, which the rename at the end of the test runs into.
    addPlant(0.2);
    PlantState set;
    set.id = "aaaaaaaaaa";
    set.number = 7;
    set.species = "ficus";
    set.cycle = 41;
    set.pot = "plastica-medio";
    set.onDesktop = false;
    set.asideSince = 100;
    // Only the folder is made now. The state is written after the first look, so that look finds
    // an empty shelf.
    store.createFolder(set.id);
    Palette& palette = open();
    QWidget& window = mode->garden()->window();
    ShownTexts shown(tips);
    const auto look = [&] { shown.collect(window); };

    // The plants shelf empty, then with a plant set aside; the other shelves.
    palette.openShelf(ShelfKind::plants);
    look();
    store.writeState(set);
    for (ShelfKind kind : {ShelfKind::plants, ShelfKind::pots, ShelfKind::species}) {
        palette.openShelf(kind);
        look();
    }
    palette.closeShelf();

    // The cards in each of their looks.
    std::vector<PlantCard> cards = palette.cards();
    // The changes add up on the same card: the third look is selected, dead and cracked at once.
    // Cracked has to come before broken, which wins over it in the roots gauge.
    for (const auto& change : std::vector<std::function<void(PlantCard&)>>{
             [](PlantCard& c) { c.selected = true; }, [](PlantCard& c) { c.dead = true; },
             [](PlantCard& c) { c.cracked = true; }, [](PlantCard& c) { c.broken = true; },
             [](PlantCard& c) { c.potless = true; }}) {
        change(cards[0]);
        palette.showCards(cards);
        look();
    }

    // The bar's buttons in each of their states.
    mode->garden()->setHideLeaves(true);
    look();
    // The four combinations are handed straight to the palette, because the autoCareOn service of
    // this fixture says false throughout.
    for (bool autoCare : {false, true})
        for (bool gentleOn : {false, true}) {
            palette.showAutoCare(autoCare, gentleOn);
            look();
        }
    palette.infoButton()->click();
    look();
    palette.infoButton()->click();

    // The speed button at every speed, the picker with the turbo ready, running and waiting, and time held.
    for (int64_t speed = 0; speed < static_cast<int64_t>(Speed::count); ++speed) {
        // The loop is bounded by Speed::count, so a speed added before it is looked at too. The
        // palette is refreshed after each change of speed, before its texts are read.
        time->setSpeed(speed);
        palette.refresh();
        look();
    }
    // The picker is closed after each look; left open, the next toggle would close it instead of
    // showing it in its new state.
    const auto lookAtPicker = [&] {
        palette.refresh();
        palette.toggleSpeedPicker();
        look();
        palette.closeSpeedPicker();
    };
    lookAtPicker();
    time->startTurbo();
    lookAtPicker();
    time->setSpeed(6);
    lookAtPicker();
    t += 23 * 3600;
    lookAtPicker();
    mode->garden()->select(Tool::scissors);
    lookAtPicker();

    // What the palette asks and says in its bubbles.
    palette.askTurbo();
    shown.collect(*palette.turboBubble()->panel());
    // The fake holds each question, so every toggle is answered before the next step. Yes and then
    // no also takes both answers through the palette.
    palette.toggleGentle();
    confirm.answer(true);
    palette.toggleGentle();
    confirm.answer(false);
    PlantCardView& card = *palette.cardViews()[0];
    card.beginRename();
    // The first plant is given the second one's name. The rename is refused, and the refusal is
    // the third question counted below.
    card.nameField()->setText(QString::fromStdString(palette.cards()[1].name));
    card.commitRename();
    // asked still holds the questions already answered, so one pass at the end covers them all.
    for (const ConfirmQuestion& question : confirm.asked) shown.collect(question);
    // The count guards the check itself: a question that was not asked would leave its texts
    // unread without failing anything.
    EXPECT_EQ(confirm.asked.size(), 3u) << "the gentle mode twice and the name taken";

    std::string list;
    for (const std::string& text : shown.untranslated()) list += "\n  " + text;
    EXPECT_TRUE(shown.untranslated().empty()) << "shown without an English entry:" << list;
}

}  // namespace
}  // namespace verdany
