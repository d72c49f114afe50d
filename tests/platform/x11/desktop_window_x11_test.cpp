/*
 * Shows a window through Qt's xcb platform and reads back from the X server what a window manager
 * would see. Helpers turn names into atoms, atoms into names and a property into numbers, which
 * the test compares with the wanted states. The queries use Qt's own connection, so the server
 * handles them after the requests Qt has already made there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <xcb/xcb.h>
#include <QGuiApplication>

#include "platform/desktop_window.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// With 0 for only_if_exists the server creates an unknown name, so XCB_ATOM_NONE comes back only
// when the request fails.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

std::string atomName(xcb_connection_t* c, xcb_atom_t a) {
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr);
    if (!reply) return {};
    // The name in the reply has no terminating zero, so its length has to be passed.
    std::string name(xcb_get_atom_name_name(reply),
                     static_cast<size_t>(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
}

// The 32-bit values of a window property.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t window, const char* name) {
    // Reads at most 64 units of four bytes; a property the window lacks has format 0 and gives an
    // empty vector.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes make 3 values.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

TEST(DesktopWindowX11Test, TheWindowManagerIsAskedToKeepTheWindowBelowOnEveryDesktop) {
    test::qtApp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* c = x11->connection();

    DesktopWindow window;
    window.setGeometry(30, 40, 64, 128);
    window.showOnDesktop();
    ASSERT_TRUE(test::processEventsUntil([&] { return window.isVisible(); }));
    QCoreApplication::processEvents();
    const auto id = static_cast<xcb_window_t>(window.winId());

    std::set<std::string> states;
    for (uint32_t a : property(c, id, "_NET_WM_STATE")) states.insert(atomName(c, a));
    for (const char* wanted : DesktopWindow::netWmStates) EXPECT_TRUE(states.count(wanted)) << wanted;
    EXPECT_FALSE(states.count("_NET_WM_STATE_ABOVE"));
    // In the EWMH convention this value stands for all desktops.
    EXPECT_EQ(property(c, id, "_NET_WM_DESKTOP"), std::vector<uint32_t>{0xFFFFFFFFu});

    // Hidden and shown again, the states are set anew for the next mapping.
    window.hide();
    QCoreApplication::processEvents();
    window.showOnDesktop();
    QCoreApplication::processEvents();
    // Names left from the first showing would satisfy the check below even if the property were
    // now empty.
    states.clear();
    for (uint32_t a : property(c, id, "_NET_WM_STATE")) states.insert(atomName(c, a));
    EXPECT_TRUE(states.count("_NET_WM_STATE_STICKY"));

    // The id dates from before the hiding, so this also counts on the native window outliving hide
    // and show.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->width, 64);
    EXPECT_EQ(geometry->height, 128);
    EXPECT_EQ(geometry->depth, 32);  // an alpha channel for the translucent background
    std::free(geometry);
}

}  // namespace
}  // namespace verdany
