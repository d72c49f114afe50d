/*
 * Clicks a push button through a shown window while a monitor sits on the window's native handle,
 * then checks what both of them received. The callback notes the event type and whether the button
 * was down at that moment, so the order of delivery can be read afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "platform/event_monitor.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// A monitor on a window's QWindow hears each press and release once, before the widget under the
// pointer, which still gets the click.
TEST(EventMonitor, HearsEachClickOfAWindowOnceAndLetsItThrough) {
    test::qtApp();
    QWidget window;
    window.resize(200, 100);
    auto* button = new QPushButton("ok", &window);
    button->setGeometry(20, 20, 80, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    // The native handle comes into being with the show, so the monitor can't be made earlier.
    ASSERT_NE(window.windowHandle(), nullptr);

    std::vector<QEvent::Type> heard;
    std::vector<bool> buttonHadIt;
    auto monitor = std::make_unique<EventMonitor>(
        window.windowHandle(),
        std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}, [&](QEvent& event) {
            heard.push_back(event.type());
            buttonHadIt.push_back(button->isDown());
        });
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(heard, (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    // The button is still up when the press is heard and still down when the release is.
    EXPECT_EQ(buttonHadIt, (std::vector<bool>{false, true})) << "heard before the button";
    EXPECT_EQ(clicks, 1);

    monitor.reset();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(heard.size(), 2u) << "a monitor gone hears nothing";
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace verdany
