// The panel stage: floating panels in the order of their levels, and over the covering window.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>

#include "panels/floating_panel.h"
#include "panels/panel_stage.h"
#include "panels/window_levels.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// Shows real panels on one PanelStage and checks their stacking order and the window they stand
// over. shown() lists visible panels from back to front, by level and, within a level, by the
// latest orderFront. Setting a cover makes its window the transient parent of the panels' windows,
// and clearing it removes that parent. The tests own the panels as locals, so these go before the
// stage.
class PanelStageTest : public ::testing::Test {
protected:
    // The stage member is built before this runs; the widgets, made in the test bodies, are what
    // needs the application object.
    void SetUp() override { test::qtApp(); }

    std::unique_ptr<FloatingPanel> panel(int level) {
        auto made = std::make_unique<FloatingPanel>(&stage, FloatingPanel::Options{.level = level});
        made->setFrame({100, 100, 80, 40});
        return made;
    }
    // A widget has no window handle until its native window is made, so a panel must have been
    // shown before this is called.
    static QWindow* over(const FloatingPanel& p) { return p.windowHandle()->transientParent(); }

    PanelStage stage;
};

TEST_F(PanelStageTest, HigherLevelsStayInFront) {
    auto bubble = panel(bubbleLevel);
    auto utility = panel(panelLevel);
    // The same level as `utility`, which the swaps between the two below depend on.
    auto tip = panel(paletteLevel + 1);
    bubble->orderFront();
    utility->orderFront();
    EXPECT_EQ(stage.shown(), (std::vector<FloatingPanel*>{utility.get(), bubble.get()}))
        << "a panel shown after a bubble stays behind it";
    tip->orderFront();
    EXPECT_EQ(stage.shown(), (std::vector<FloatingPanel*>{utility.get(), tip.get(), bubble.get()}))
        << "among equal levels the last shown is in front";
    // Ordering a shown panel to the front moves it within its level and adds no second entry.
    utility->orderFront();
    EXPECT_EQ(stage.shown(), (std::vector<FloatingPanel*>{tip.get(), utility.get(), bubble.get()}));
    for (FloatingPanel* p : stage.shown()) EXPECT_TRUE(p->isVisible());

    bubble->orderOut();
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(stage.shown(), (std::vector<FloatingPanel*>{tip.get(), utility.get()}));
    // Destroyed without orderOut; a pointer left in the stage's list would dangle.
    tip.reset();
    EXPECT_EQ(stage.shown(), std::vector<FloatingPanel*>{utility.get()}) << "a panel that goes is forgotten";
    utility->hide();
    EXPECT_TRUE(stage.shown().empty()) << "a panel hidden behind the stage's back is not shown";
}

TEST_F(PanelStageTest, PanelsStandOverTheCoverWhileThereIsOne) {
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setGeometry(0, 0, 400, 300);
    // Showing creates the cover's native window, the one the panels take as parent.
    cover.show();
    auto before = panel(bubbleLevel);
    before->orderFront();
    EXPECT_EQ(over(*before), nullptr);

    stage.setCover(&cover);
    EXPECT_EQ(over(*before), cover.windowHandle()) << "a shown panel moves over the new cover";
    EXPECT_TRUE(before->isVisible());
    auto after = panel(panelLevel);
    after->orderFront();
    EXPECT_EQ(over(*after), cover.windowHandle());
    EXPECT_EQ(stage.shown(), (std::vector<FloatingPanel*>{after.get(), before.get()}));

    // The cover mapped anew (the garden after the desktop was shown): the panels come back over it.
    cover.hide();
    cover.show();
    // The return of the panels may need queued events, so they run before the order and the parent
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(stage.shown(), (std::vector<FloatingPanel*>{after.get(), before.get()}));
    EXPECT_EQ(over(*before), cover.windowHandle());

    stage.setCover(nullptr);
    EXPECT_EQ(over(*before), nullptr);
    EXPECT_EQ(over(*after), nullptr);
    EXPECT_TRUE(before->isVisible() && after->isVisible()) << "the panels stay when the cover goes";
}

TEST_F(PanelStageTest, APanelThatTakesTheKeyboardGetsItBack) {
    FloatingPanel keyed(&stage, {.level = panelLevel, .takesKeys = true});
    keyed.setFrame({100, 100, 80, 40});
    keyed.makeKeyAndOrderFront();
    // The window system grants activation later, not within the call, so the test waits up to two
    // seconds.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&keyed, 2000));
    // A panel of a lower level shown after it maps the key panel anew, which keeps the keyboard.
    auto lower = panel(paletteLevel);
    lower->orderFront();
    // `lower` was shown last, yet stands behind because its level is lower.
    EXPECT_EQ(stage.shown(), (std::vector<FloatingPanel*>{lower.get(), &keyed}));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&keyed, 2000));
    EXPECT_FALSE(lower->isActiveWindow());
}

}  // namespace
}  // namespace verdany
