// The hover help: when a tip shows, how long it waits, when it goes, where it stands, and the icon
// controls that offer it. The watch's ticks are run by the test with a clock and a pointer of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTest>

#include "panels/floating_panel.h"
#include "panels/icon_button.h"
#include "panels/info_tip.h"
#include "panels/level_bar.h"
#include "panels/panel_stage.h"
#include "panels/screen_frames.h"
#include "panels/window_levels.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

class InfoTipTest : public ::testing::Test {
protected:
    InfoTipTest() {
        window.setGeometry(200, 200, 300, 200);
        window.show();
        water->setGeometry(100, 80, 44, 40);
        shears->setGeometry(144, 80, 44, 40);
        pointer = centre(*water);
    }

    static QPoint centre(const QWidget& w) { return w.mapToGlobal(w.rect().center()); }
    // Runs `n` ticks of 0.05 seconds with the pointer where it is.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            clock += InfoTip::tickSeconds;
            tip.tick();
        }
    }
    // The number of resting ticks after entering `button` until the tip shows; 0 when it never does.
    int ticksToShow(IconButton& button, int limit = 40) {
        pointer = centre(button);
        tip.enter(button);
        for (int i = 1; i <= limit; ++i) {
            ticks(1);
            if (tip.shown()) return i;
        }
        return 0;
    }
    // Leaves every control: the tip goes, as a pointer leaving them makes it.
    void leave() {
        pointer = QPoint(0, 0);
        ticks(1);
    }

    // Made first, as the widgets below need the application object.
    bool appMade = (test::qtApp(), true);
    double clock = 1000;
    QPoint pointer;
    bool helpOn = true;
    std::vector<std::string> opened;
    PanelStage stage;
    InfoTip tip{{.stage = &stage,
                 .clock = [this] { return clock; },
                 .pointer = [this] { return pointer; },
                 .helpOn = [this] { return helpOn; },
                 .openGuide = [this](const std::string& section) { opened.push_back(section); }}};
    QWidget window;
    IconButton* water = new IconButton(
        {.help = {.title = "Acqua", .key = "2", .text = "Annaffia la pianta."}, .tips = &tip}, &window);
    IconButton* shears = new IconButton(
        {.help = {.title = "Forbici", .key = "4", .text = "Taglia un ramo.", .guide = "attrezzi-forbici"},
         .tips = &tip},
        &window);
};

TEST_F(InfoTipTest, ATipWaitsForThePointerToRest) {
    EXPECT_EQ(ticksToShow(*water), 12) << "0.6 seconds of rest, counted in ticks of 0.05";
    EXPECT_EQ(tip.owner(), water);
    leave();
    EXPECT_FALSE(tip.shown());
    EXPECT_FALSE(tip.watching());

    // Jitter of two points keeps the wait.
    clock += 1;
    pointer = centre(*water);
    tip.enter(*water);
    for (int i = 0; i < 11; ++i) {
        pointer += QPoint(i % 2 == 0 ? 2 : -2, 0);
        ticks(1);
    }
    EXPECT_FALSE(tip.shown());
    pointer += QPoint(-2, 0);
    ticks(1);
    EXPECT_TRUE(tip.shown()) << "the twelfth tick still";
    leave();

    // A move of three points starts it over.
    clock += 1;
    pointer = centre(*water);
    tip.enter(*water);
    ticks(11);
    pointer += QPoint(0, 3);
    ticks(1);
    EXPECT_FALSE(tip.shown());
    ticks(11);
    EXPECT_FALSE(tip.shown());
    ticks(1);
    EXPECT_TRUE(tip.shown());
}

TEST_F(InfoTipTest, TheNextIconsTipComesAtOnceRightAfterATipWent) {
    ASSERT_EQ(ticksToShow(*water), 12);
    leave();
    clock += 0.3;
    EXPECT_EQ(ticksToShow(*water), 2) << "a tip hidden less than half a second ago: 0.1 seconds";
    leave();
    clock += 0.6;
    EXPECT_EQ(ticksToShow(*water), 12);
}

TEST_F(InfoTipTest, HoverHelpOffShowsOnlyTheTipsThatAlwaysShow) {
    helpOn = false;
    EXPECT_EQ(ticksToShow(*water), 0);
    water->setAlwaysHelp(true);
    EXPECT_EQ(ticksToShow(*water), 12);
    leave();
    helpOn = true;
    clock += 1;
    water->setHelp({});
    EXPECT_EQ(ticksToShow(*water), 0) << "a control without a title never shows a tip";
}

TEST_F(InfoTipTest, ATipWithoutALinkGoesAsThePointerLeaves) {
    ASSERT_EQ(ticksToShow(*water), 12);
    EXPECT_TRUE(tip.panel()->ignoresMouse()) << "presses go through a tip without a link";
    EXPECT_EQ(tip.guideButton(), nullptr);
    tip.exit(*water);
    EXPECT_FALSE(tip.shown());
    EXPECT_FALSE(tip.watching());
}

TEST_F(InfoTipTest, ATipWithALinkWaitsForThePointerToReachIt) {
    ASSERT_EQ(ticksToShow(*shears), 12);
    EXPECT_FALSE(tip.panel()->ignoresMouse());
    ASSERT_NE(tip.guideButton(), nullptr);
    tip.exit(*shears);
    EXPECT_TRUE(tip.shown()) << "the pointer may be on its way to the link";

    // Within 4 points of the tip's frame the tip stays for as long as the pointer does.
    const QRect frame = tip.panel()->geometry();
    pointer = QPoint(frame.right() + 3, frame.center().y());
    ticks(30);
    EXPECT_TRUE(tip.shown());
    // Off both the control and the tip: it goes on the ninth tick.
    pointer = QPoint(frame.center().x(), frame.bottom() + 60);
    ticks(8);
    EXPECT_TRUE(tip.shown());
    ticks(1);
    EXPECT_FALSE(tip.shown());
}

TEST_F(InfoTipTest, TheLinkOpensTheGuideAtTheControlsSection) {
    ASSERT_EQ(ticksToShow(*shears), 12);
    // The tip as a person sees it, beside the test program.
    QDir().mkpath("pictures");
    EXPECT_TRUE(tip.panel()->grab().save("pictures/info-tip.png"));
    tip.guideButton()->click();
    EXPECT_EQ(opened, std::vector<std::string>{"attrezzi-forbici"});
    EXPECT_FALSE(tip.shown());
    EXPECT_EQ(tip.owner(), nullptr);
}

TEST_F(InfoTipTest, APressOnAnIconOrItsWindowGoingEndsTheTip) {
    ASSERT_EQ(ticksToShow(*water), 12);
    QTest::mousePress(water, Qt::LeftButton);
    QTest::mouseRelease(water, Qt::LeftButton);
    EXPECT_FALSE(tip.shown());
    EXPECT_FALSE(tip.watching());

    tip.enter(*water);
    window.hide();
    ticks(1);
    EXPECT_FALSE(tip.watching());
    window.show();

    // Another icon entered while a tip shows takes it away.
    ASSERT_EQ(ticksToShow(*water), 2);
    pointer = centre(*shears);
    tip.enter(*shears);
    EXPECT_FALSE(tip.shown());
    EXPECT_EQ(tip.owner(), shears);
}

TEST_F(InfoTipTest, ATipStandsBesideItsControlOneLevelAboveItsWindow) {
    ASSERT_EQ(ticksToShow(*water), 12);
    const QRect button(water->mapToGlobal(QPoint(0, 0)), water->size());
    const QRect frame = tip.panel()->geometry();
    EXPECT_EQ(frame.right() + 1, button.left() - 8);
    EXPECT_NEAR(frame.center().y(), button.center().y(), 1);
    EXPECT_EQ(tip.panel()->level(), paletteLevel + 1) << "a control outside the floating panels";
    EXPECT_LE(tip.label()->width(), 230);
    leave();

    FloatingPanel panel(&stage, {.level = panelLevel});
    panel.setFrame({300, 300, 200, 100});
    auto* inside = new IconButton({.help = {.title = "Chiudi"}, .tips = &tip}, &panel);
    inside->setGeometry(150, 30, 40, 40);
    panel.orderFront();
    clock += 1;
    ASSERT_EQ(ticksToShow(*inside), 12);
    EXPECT_EQ(tip.panel()->level(), panelLevel + 1);
    EXPECT_EQ(stage.shown().back(), tip.panel()) << "the tip stands in front of its control's panel";
    leave();
}

TEST_F(InfoTipTest, NoPlainTipCoversTheGlassOne) {
    // The window a button stands on may have a plain tip of its own; over the button it stays away.
    window.setToolTip("Clic: scegli la pianta.");
    LevelBar* gauge = new LevelBar(&window);
    gauge->setInfoTip(&tip);
    gauge->setHelp({.title = "Acqua", .text = "Quanta acqua ha la pianta."});
    for (QWidget* w : std::initializer_list<QWidget*>{water, gauge}) {
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        EXPECT_TRUE(QApplication::sendEvent(w, &help));
        EXPECT_TRUE(w->toolTip().isEmpty());
    }
    EXPECT_EQ(gauge->help().title, "Acqua");
    EXPECT_EQ(gauge->accessibleName(), "Acqua");
}

TEST(InfoTipPlace, LeftOfTheControlUnlessTheLeftHasNoRoom) {
    const ScreenFrames screens{.screens = {{.frame = {0, 0, 1440, 900}, .visible = {0, 0, 1440, 870}}},
                               .main = 0};
    const Size size{200, 60};
    const struct {
        const char* name;
        Rect owner;
        Rect expected;
    } cases[] = {
        {"8 points left, middles level", {1000, 400, 44, 40}, {792, 390, 200, 60}},
        {"near the left edge: 8 points right", {100, 400, 44, 40}, {152, 390, 200, 60}},
        {"just room on the left", {212, 400, 44, 40}, {4, 390, 200, 60}},
        {"low: 4 points above the bottom", {1000, 0, 44, 20}, {792, 4, 200, 60}},
        {"high: 4 points below the visible top", {1000, 860, 44, 20}, {792, 806, 200, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InfoTip::placed(c.owner, size, screens), c.expected);
    }
}

// The share of the gauge's pixels drawn in its colour, in a column or a row.
int coloured(const QImage& picture, bool column, int at) {
    int n = 0;
    const int count = column ? picture.height() : picture.width();
    for (int i = 0; i < count; ++i) {
        const QColor c = picture.pixelColor(column ? at : i, column ? i : at);
        if (c.alpha() > 128 && c.red() > 150 && c.green() < 80) ++n;
    }
    return n;
}

TEST(LevelBar, FillsClampedFromTheLeftOrFromTheBottom) {
    test::qtApp();
    LevelBar bar;
    bar.lead = 0;
    bar.setColor(QColor(230, 30, 30));
    bar.resize(60, 6);
    bar.setLevel(1.4);
    EXPECT_GE(coloured(bar.grab().toImage(), false, 3), 50) << "more than full draws a full bar";
    bar.setLevel(-0.2);
    EXPECT_EQ(coloured(bar.grab().toImage(), false, 3), 0) << "less than empty draws the empty track";
    bar.resize(6, 40);
    bar.setLevel(0.5);
    const QImage tall = bar.grab().toImage();
    EXPECT_EQ(coloured(tall, false, 8), 0) << "the top half stays empty";
    EXPECT_GT(coloured(tall, false, 32), 0) << "a tall gauge fills from the bottom";
    EXPECT_FALSE(bar.alwaysHelp());
}

TEST(IconButtonLook, AChosenButtonOfAnOpenPanelShowsAnEdgeTheOthersABackground) {
    test::qtApp();
    IconButton button({.size = {44, 40}});
    // The button's own drawing alone, on a clear picture.
    const auto look = [&](bool opensPanel) {
        button.opensPanel = opensPanel;
        button.setChosen(false);
        button.setChosen(true);
        QImage picture(button.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        button.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return picture;
    };
    const QImage chosen = look(false);
    EXPECT_GT(qAlpha(chosen.pixel(22, 20)), 0) << "the tinted background";
    const QImage open = look(true);
    EXPECT_EQ(qAlpha(open.pixel(22, 20)), 0) << "no background";
    EXPECT_GT(qAlpha(open.pixel(43, 20)), 0) << "the 1.5-point edge";
    EXPECT_EQ(qAlpha(chosen.pixel(43, 20)), qAlpha(chosen.pixel(30, 20))) << "no edge, the background alone";
}

}  // namespace
}  // namespace verdany
