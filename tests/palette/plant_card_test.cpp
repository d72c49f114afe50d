/*
 * Checks how a plant's card turns its state into what it shows. The first tests call CardLook's
 * functions on bare PlantCard values, with no widget. The last one builds a PlantCardView and
 * measures its name label, where the widths from the first table turn up again as hovering and
 * death change the card.
 */
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>

#include "palette/plant_card.h"
#include "palette/plant_card_view.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// Each step is 24 points: 110 - 24 = 86 when selected or hovered, 86 - 24 = 62 for a dead plant.
// Death alone is enough for 62, as the view test below shows with a card neither selected nor
// hovered.
TEST(CardLook, NameWidthMakesRoomForTheButtonsThatShow) {
    struct Case {
        const char* name;
        PlantCard card;
        bool hovering;
        double width;
    };
    const Case cases[] = {
        {"plain", {}, false, 110},
        {"selected", {.selected = true}, false, 86},
        {"hovered", {}, true, 86},
        {"dead: the gardener's button too", {.dead = true, .selected = true}, true, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardLook::nameWidth(c.card, c.hovering), c.width);
    }
}

TEST(CardLook, DayTextTellsADeadPlant) {
    EXPECT_EQ(CardLook::dayText({.day = 12}), "giorno 12");
    EXPECT_EQ(CardLook::dayText({.day = 3, .dead = true}), "Morta · giorno 3");
}

// Level, colour and title are worked out separately. Losing the pot empties the level and changes
// the title, yet the colour still follows cracked.
TEST(CardLook, RootsGaugeFollowsThePot) {
    struct Case {
        const char* name;
        PlantCard card;
        double level;
        CardLook::RootsColor color;
        std::string title;
    };
    const Case cases[] = {
        {"whole pot", {.roots = 0.6}, 0.6, CardLook::RootsColor::whole, "Radici nel vaso"},
        {"cracked", {.roots = 0.9, .cracked = true}, 0.9, CardLook::RootsColor::cracked, "Vaso crepato"},
        {"broken wins over cracked",
         {.roots = 1, .cracked = true, .broken = true},
         1,
         CardLook::RootsColor::broken,
         "Vaso rotto"},
        {"potless is empty whatever roots holds",
         {.roots = 0.8, .cracked = true, .potless = true},
         0,
         CardLook::RootsColor::cracked,
         "Senza vaso"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardLook::rootsLevel(c.card), c.level);
        EXPECT_EQ(CardLook::rootsColor(c.card), c.color);
        EXPECT_EQ(CardLook::rootsHelp(c.card).title, c.title);
    }
}

TEST(PlantCardView, ANameIsCutAtItsTailToTheRoomTheButtonsLeave) {
    // Widgets and font metrics need the application object first.
    test::qtApp();
    const QString name = "Latifoglia del Nord 12";
    PlantCardView view(PlantCard{.id = 12, .name = name.toStdString()}, [](int64_t) {});
    const QLabel& label = *view.nameLabel();
    // The label shows the whole name when it fits, else its start and an ellipsis, within its width.
    const auto shown = [&](int width) {
        SCOPED_TRACE(width);
        EXPECT_EQ(label.width(), width);
        EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), width);
        // The branch is chosen by measuring, so the test holds whichever font the machine has.
        if (label.fontMetrics().horizontalAdvance(name) <= width) {
            EXPECT_EQ(label.text(), name);
        } else {
            EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();
            // chopped(1) takes off the ellipsis; what is left must be the start of the full name.
            EXPECT_TRUE(name.startsWith(label.text().chopped(1))) << label.text().toStdString();
        }
        return label.text();
    };
    const QString plain = shown(110);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&view, &enter);
    const QString hovered = shown(86);
    // Means "no longer than": both texts are equal when the name fits even in 86 points.
    EXPECT_LT(hovered.size(), plain.size() + 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    // Getting the longer text back shows that the cut is made from the full name and not from the
    // label's shortened text.
    EXPECT_EQ(shown(110), plain);
    view.apply(PlantCard{.id = 12, .name = name.toStdString(), .dead = true});
    // Here the ellipsis is required outright: the 22 characters are taken not to fit in 62 points.
    EXPECT_TRUE(shown(62).endsWith(QChar(0x2026))) << "a dead plant's name makes room for the gardener";
}

}  // namespace
}  // namespace verdany
