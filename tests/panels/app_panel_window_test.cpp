// The utility panels' window: its keys, Escape, the round close button, and that it is never the main
// window.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include "panels/app_panel_window.h"
#include "panels/fixed_size.h"
#include "panels/glass_box.h"
#include "panels/panel_stage.h"
#include "panels/window_levels.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// A panel with one text field, shown as key, its presses reaching it as the window system sends them.
class AppPanelWindowTest : public ::testing::Test {
protected:
    // The field takes focus only after the window is shown, so the presses sent below have a
    // widget to land on. The glass becomes the content view first, so the field is already inside
    // the window by then.
    void SetUp() override {
        auto* glass = new GlassBox(16);
        field = new QLineEdit(glass->content());
        field->setGeometry(20, 20, 200, 24);
        window.setContentView(glass);
        window.setFrame({100, 100, 300, 200});
        window.makeKeyAndOrderFront();
        field->setFocus();
    }
    // Keys go to the native window rather than straight to the field, so they pass through the
    // window's own handling of onKey and onCancel first. The handle exists because SetUp has shown
    // the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    // Made first, as the window below needs the application object.
    bool appMade = (test::qtApp(), true);
    // The window keeps to this stage by pointer, so the stage is declared before it and destroyed
    // after it.
    PanelStage stage;
    AppPanelWindow window{&stage};
    QLineEdit* field = nullptr;
};

TEST_F(AppPanelWindowTest, EscapeRunsOnCancelOrNothing) {
    // If the field lacked the focus, the presses below would not show that Escape gets past a text
    // field.
    ASSERT_EQ(window.windowHandle()->focusObject(), field);
    press(Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible()) << "without onCancel, Escape does nothing";
    int cancels = 0;
    window.onCancel = [&] {
        ++cancels;
        window.orderOut();
    };
    press(Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(window.isVisible());
    // The cancel handler hid the window, so it is shown again before the next press.
    window.makeKeyAndOrderFront();
    press(Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(cancels, 2) << "Ctrl+period cancels as well";
}

TEST_F(AppPanelWindowTest, OnKeySeesEveryPressFirst) {
    std::vector<int> seen;
    window.onKey = [&](const QKeyEvent& event) {
        seen.push_back(event.key());
        return event.key() == Qt::Key_A;
    };
    int cancels = 0;
    window.onCancel = [&] { ++cancels; };
    QTest::keyClick(window.windowHandle(), 'a');
    QTest::keyClick(window.windowHandle(), 'b');
    EXPECT_EQ(field->text(), "b") << "a press onKey handled goes no further; the others reach the field";
    press(Qt::Key_Escape);
    // Escape is recorded too, then reaches onCancel because onKey returned false for it.
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_A, Qt::Key_B, Qt::Key_Escape}));
    EXPECT_EQ(cancels, 1);

    window.onKey = [](const QKeyEvent& event) { return event.key() == Qt::Key_Escape; };
    press(Qt::Key_Escape);
    EXPECT_EQ(cancels, 1) << "an Escape onKey takes is no cancel";
}

TEST_F(AppPanelWindowTest, AFloatingToolWindowAtThePanelsLevelThatTakesTheKeyboard) {
    EXPECT_EQ(window.level(), panelLevel);
    // The type is compared whole under the mask, since Qt's window types share bits: a flag test
    // for Tool would pass for a splash screen as well.
    EXPECT_EQ(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool) << "never the main window";
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.frame(), (Rect{100, 100, 300, 200}));
}

TEST_F(AppPanelWindowTest, TheCloseButtonRunsItsAction) {
    int closes = 0;
    QAbstractButton* close = AppPanelWindow::closeButton([&] { ++closes; }, window.contentView());
    close->setGeometry(8, 8, 20, 20);
    // The panel tests find the button by this name.
    EXPECT_EQ(close->accessibleName(), "Chiudi");
    // Without focus of its own, the button leaves the keyboard in the panel's field when clicked.
    EXPECT_EQ(close->focusPolicy(), Qt::NoFocus);
    close->click();
    EXPECT_EQ(closes, 1);
}

TEST(FixedSize, KeepsItsViewAtTheSizeItWasGiven) {
    test::qtApp();
    // The wrapper becomes the view's parent and deletes it, so the test does not.
    auto* view = new QLineEdit;
    view->setGeometry(30, 40, 180, 26);
    FixedSize fixed(view);
    fixed.show();
    EXPECT_EQ(fixed.geometry(), QRect(30, 40, 180, 26));
    // The position moves to the wrapper, and the view sits at its origin.
    EXPECT_EQ(view->geometry(), QRect(0, 0, 180, 26));
    EXPECT_EQ(view->parentWidget(), &fixed);
    EXPECT_EQ(fixed.sizeHint(), QSize(180, 26));
    EXPECT_EQ(fixed.minimumSizeHint(), QSize(180, 26));
    fixed.resize(200, 30);
    EXPECT_EQ(view->size(), QSize(200, 30));
    // The hint follows the present size, not the first 180 by 26.
    EXPECT_EQ(fixed.sizeHint(), QSize(200, 30));
}

TEST(GlassBox, ContentFillsTheBoxAndTheTintLiesOverTheGlass) {
    test::qtApp();
    GlassBox box(12);
    box.resize(120, 60);
    box.show();
    EXPECT_EQ(box.content()->geometry(), QRect(0, 0, 120, 60));
    EXPECT_FALSE(box.tint());
    // The tolerance covers eight-bit alpha, where half comes out as 127 or 128 of 255.
    EXPECT_NEAR(GlassBox::baseTint().alphaF(), 0.5, 0.01);
    const QImage plain = box.grab().toImage();
    box.setTint(QColor(0, 160, 0, 200));
    const QImage tinted = box.grab().toImage();
    const QColor before = plain.pixelColor(60, 30);
    const QColor after = tinted.pixelColor(60, 30);
    // Over opaque grey, green 160 at alpha 200 lifts green about 125 above red (160 × 200 / 255),
    // well past the limit.
    EXPECT_GT(after.green() - after.red(), 60) << "the tint shows";
    EXPECT_LT(std::abs(before.green() - before.red()), 30) << "the plain glass is grey";
    // The corners stay clear.
    EXPECT_EQ(qAlpha(tinted.pixel(0, 0)), 0);
}

}  // namespace
}  // namespace verdany
