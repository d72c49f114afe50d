/*
 * Checks the conversion between desktop coordinates, which count up from the bottom of a screen,
 * and Qt's, which count down from the top, and then the desktop window's flags and its showing and
 * closing. The conversions are pure arithmetic on a given screen rectangle; only the window test
 * needs the Qt application.
 */
#include <gtest/gtest.h>

#include "platform/desktop_coordinates.h"
#include "platform/desktop_window.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

TEST(DesktopCoordinatesTest, DesktopPointsFlipAgainstTheScreenTheyLiveOn) {
    struct Row {
        const char* name;
        QRect screen;
        QRectF desktop;
        QRectF qt;
    };
    // The new y is the screen's top plus its height, less the rectangle's y and height: on the
    // second screen 0 + 1024 - 20 - 40 = 964, while x gains the screen's left, 1920. A negative
    // height is normalized first: 60 and -50 span y 10 to 60, so the top is 900 - 60 = 840.
    const Row rows[] = {
        {"lower left corner", {0, 0, 1440, 900}, {0, 0, 128, 64}, {0, 836, 128, 64}},
        {"upper right corner", {0, 0, 1440, 900}, {1312, 836, 128, 64}, {1312, 0, 128, 64}},
        {"second screen to the right", {1920, 0, 1280, 1024}, {10, 20, 30, 40}, {1930, 964, 30, 40}},
        {"screen below the origin", {0, 1080, 800, 600}, {0, 0, 100, 100}, {0, 1580, 100, 100}},
        {"negative height", {0, 0, 1440, 900}, {10, 60, 20, -50}, {10, 840, 20, 50}},
    };
    for (const Row& row : rows) {
        const DesktopCoordinates coordinates(row.screen);
        EXPECT_EQ(coordinates.toQt(row.desktop), row.qt) << row.name;
        EXPECT_EQ(coordinates.fromQt(row.qt), row.desktop.normalized()) << row.name;
    }
    const DesktopCoordinates coordinates({0, 0, 1440, 900});
    EXPECT_EQ(coordinates.toQt(QPointF(40, 170)), QPointF(40, 730));
    EXPECT_EQ(coordinates.fromQt(QPointF(40, 730)), QPointF(40, 170));
    // The edges are rounded, not the size: left 10.5 becomes 11 and right 110.1 becomes 110, so
    // the width is 99 although 99.6 alone would round to 100.
    EXPECT_EQ(coordinates.windowFrame({10.5, 20.4, 99.6, 30}), QRect(11, 850, 99, 30));
    // Values that fit no int must still give a defined rectangle: not-a-number becomes 0 and the
    // huge y stops at a fixed limit. Both edges land on the same value, so the size is 0.
    EXPECT_EQ(coordinates.windowFrame({std::nan(""), 1e300, 10, 10}), QRect(0, -16777216, 0, 0));
}

TEST(DesktopCoordinatesTest, InsideAViewTheFlipIsItsOwnInverse) {
    EXPECT_EQ(DesktopCoordinates::inView(QPointF(3, 10), 100), QPointF(3, 90));
    // A rectangle's height counts too: 100 - 10 - 30 = 60.
    EXPECT_EQ(DesktopCoordinates::inView(QRectF(4, 10, 20, 30), 100), QRectF(4, 60, 20, 30));
    EXPECT_EQ(DesktopCoordinates::inView(DesktopCoordinates::inView(QRectF(4, 10, 20, 30), 64), 64),
              QRectF(4, 10, 20, 30));
}

TEST(DesktopWindowTest, TheWindowIsFramelessTranslucentAndIgnoresInput) {
    test::qtApp();
    DesktopWindow window;
    const Qt::WindowFlags flags = window.windowFlags();
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnBottomHint,
                                Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isWindow());
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    // The window lives on the stack and is shown again after close(), so closing must not delete
    // it.
    EXPECT_FALSE(window.testAttribute(Qt::WA_DeleteOnClose));

    window.setGeometry(10, 20, 64, 128);
    window.showOnDesktop();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(10, 20, 64, 128));
    window.close();
    EXPECT_FALSE(window.isVisible());
    window.showOnDesktop();
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace verdany
