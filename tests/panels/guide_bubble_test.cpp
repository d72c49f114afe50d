// The speech bubble: its buttons run their actions, its measures follow its style, and it stands at the
// bubbles' level without taking the keyboard.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QPushButton>

#include "panels/floating_panel.h"
#include "panels/guide_bubble.h"
#include "panels/panel_stage.h"
#include "panels/rich_label.h"
#include "panels/window_levels.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// Shows a GuideBubble with different buttons, places and styles, then presses the buttons or
// measures the panel that results. Actions run synchronously from a click or from tapped(index),
// so a test can check their effect on the next line. The bubble stays up until something hides it
// or a new show() replaces its contents, and the panel is the same object across both. The stage
// it was given lists the panel while it is shown.
const std::string kTurbo =
    "La tua pianta crescerà molto velocemente! Controlla che abbia acqua e concime prima di iniziare. Si "
    "può usare una volta ogni 24 ore. Partiamo?";

class GuideBubbleTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }

    // On whole points whatever the bubble's size, so that keeping it on whole points leaves its size.
    static GuideBubble::Place whole() { return GuideBubble::Place::leftOf({700, 100, 10, 450}); }

    PanelStage stage;
    // Destroyed before the stage, which it points to, because members go in reverse order of
    // declaration.
    GuideBubble bubble{&stage};
};

TEST_F(GuideBubbleTest, EachButtonRunsItsOwnActionAndLeavesTheBubbleToIt) {
    std::vector<std::string> ran;
    // The actions hold references to the local vector and to the bubble, so they may be pressed
    // only while this test body runs.
    bubble.show("Turbo", kTurbo,
                {{.title = "Partiamo", .action = [&] { ran.push_back("Partiamo"); }},
                 {.title = "Non ora",
                  .action =
                      [&] {
                          ran.push_back("Non ora");
                          bubble.hide();
                      }}},
                GuideBubble::Place::screen(0.5), {});
    // Fatal, because the presses below index the buttons directly.
    ASSERT_EQ(bubble.buttons().size(), 2u);
    EXPECT_EQ(bubble.actions().size(), 2u);
    bubble.buttons()[0]->click();
    EXPECT_EQ(ran, std::vector<std::string>{"Partiamo"});
    EXPECT_TRUE(bubble.shown()) << "a press does not hide the bubble by itself";
    bubble.buttons()[1]->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"Partiamo", "Non ora"}));
    EXPECT_FALSE(bubble.shown());

    // An action may show the next bubble in the same panel; a tag beyond the new buttons reaches nothing.
    FloatingPanel* panel = bubble.panel();
    bubble.show("Primo", "Testo",
                {{.title = "Avanti",
                  .action =
                      [&] {
                          // Runs inside the action of the "Avanti" button that this call replaces.
                          // The bubble must therefore cope with its buttons and actions being
                          // exchanged while one of those actions is still executing.
                          bubble.show("Secondo", "Altro testo",
                                      {{.title = "Fine", .action = [&] { ran.push_back("Fine"); }}},
                                      GuideBubble::Place::screen(0.5), {});
                      }}},
                GuideBubble::Place::screen(0.5), {});
    bubble.buttons()[0]->click();
    EXPECT_EQ(bubble.panel(), panel) << "the panel is made once and reused";
    ASSERT_EQ(bubble.buttons().size(), 1u);
    EXPECT_EQ(bubble.buttons()[0]->text(), "Fine");
    // The new bubble has one button, at index 0, so 1 is the first index past the end and 7 lies
    // well beyond it. Index 1 would have been valid for the first bubble of this test, so a
    // leftover action would show here.
    bubble.tapped(1);
    bubble.tapped(7);
    // Still "Partiamo" and "Non ora": the "Avanti" action records nothing, and the two taps out of
    // range added nothing.
    EXPECT_EQ(ran.size(), 2u);
    bubble.tapped(0);
    EXPECT_EQ(ran.back(), "Fine");
}

TEST_F(GuideBubbleTest, ButtonsStandRightAlignedAlongTheBottom) {
    bubble.show("Turbo", kTurbo,
                {{.title = "Partiamo", .action = [] {}}, {.title = "Non ora", .action = [] {}}}, whole(), {});
    const QWidget& panel = *bubble.panel();
    const QRect label = bubble.label()->geometry();
    const QRect first = bubble.buttons()[0]->geometry();
    const QRect second = bubble.buttons()[1]->geometry();
    // The two buttons have different font sizes and may differ in height, so the band is measured
    // from the taller one.
    const int tallest = std::max(first.height(), second.height());
    // A label of 380 with an inset of 20 on both sides.
    EXPECT_EQ(panel.width(), 380 + 40);
    EXPECT_EQ(label, QRect(20, 20, 380, label.height()));
    // The 40 is the top and bottom inset of 20, and the 14 is the gap between the label and the
    // band of buttons.
    EXPECT_EQ(panel.height(), label.height() + 40 + tallest + 14);
    // The first button takes the rightmost place and the second stands 8 to its left, so the order
    // given to show() runs from right to left.
    EXPECT_EQ(first.right() + 1, panel.width() - 20);
    EXPECT_EQ(second.right() + 1, first.left() - 8);
    // Each button centred in a band as tall as the tallest, 20 points above the bottom.
    EXPECT_NEAR(first.center().y(), panel.height() - 20 - tallest / 2.0, 1);
    EXPECT_NEAR(second.center().y(), panel.height() - 20 - tallest / 2.0, 1);
    EXPECT_TRUE(bubble.buttons()[0]->isDefault());
    EXPECT_FALSE(bubble.buttons()[1]->isDefault());
    EXPECT_EQ(bubble.buttons()[0]->font().pixelSize(), 15) << "the first button of a bubble is large";
    EXPECT_EQ(bubble.buttons()[1]->font().pixelSize(), 13);

    // Compact and wide: compact measures, and every button of regular size.
    bubble.show("Verdany è aggiornata", "Hai già l'ultima versione, la 1.0.",
                {{.title = "OK", .action = [] {}}}, GuideBubble::Place::screen(0.55),
                {.wide = true, .compact = true});
    // With compact set as well, the label is 340 wide, not the 480 that wide gives on its own in
    // the test without buttons.
    EXPECT_EQ(bubble.panel()->width(), 340 + 40);
    EXPECT_EQ(bubble.buttons()[0]->font().pixelSize(), 13);
}

TEST_F(GuideBubbleTest, WithoutButtonsItIsItsLabelAndTheInsets) {
    bubble.show("Benvenuto in Verdany", "Qui crescono piante vere, sulla tua Scrivania, dietro le icone.", {},
                whole(), {.wide = true});
    EXPECT_TRUE(bubble.actions().empty());
    EXPECT_TRUE(bubble.buttons().empty());
    EXPECT_EQ(bubble.panel()->width(), 480 + 40);
    // Neither the gap of 14 nor a button band is left over when there are no buttons.
    EXPECT_EQ(bubble.panel()->height(), bubble.label()->height() + 40);
    // With no actions even index 0 is out of range, and the tap has to pass without effect.
    bubble.tapped(0);
}

TEST_F(GuideBubbleTest, StandsAtTheBubblesLevelWithoutTakingTheKeyboard) {
    bubble.show("Turbo", kTurbo, {{.title = "Partiamo", .action = [] {}}}, GuideBubble::Place::pointer(), {});
    FloatingPanel& panel = *bubble.panel();
    EXPECT_EQ(panel.level(), bubbleLevel);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(panel.isActiveWindow());
    EXPECT_EQ(panel.windowTitle(), "Turbo");
    EXPECT_EQ(stage.shown(), std::vector<FloatingPanel*>{&panel});
    bubble.hide();
    EXPECT_TRUE(stage.shown().empty());
}

// The bubble as a person sees it, in the light and the dark scheme, beside the test program.
TEST_F(GuideBubbleTest, Pictures) {
    QDir().mkpath("pictures");
    // The palette belongs to the whole application, so the original is kept and put back at the
    // end; otherwise later tests in the same process would draw in the dark scheme.
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
        // Set before show(), so that the bubble is filled and drawn under the palette its picture
        // is named after.
        QApplication::setPalette(palette);
        bubble.show("Turbo", kTurbo,
                    {{.title = "Partiamo", .action = [] {}}, {.title = "Non ora", .action = [] {}}},
                    GuideBubble::Place::screen(0.5), {});
        const QImage picture = bubble.panel()->grab().toImage();
        EXPECT_TRUE(picture.save(QString("pictures/guide-bubble-%1.png").arg(name)));
        EXPECT_GT(qAlpha(picture.pixel(picture.width() / 2, 30)), 200) << "the glass is drawn";
    }
    QApplication::setPalette(light);
}

}  // namespace
}  // namespace verdany
