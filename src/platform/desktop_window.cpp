#include "platform/desktop_window.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QGuiApplication>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define VERDANY_HAS_XCB 1
#endif

namespace verdany {

const char* const DesktopWindow::netWmStates[4] = {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY",
                                                   "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};

namespace {

#if defined(VERDANY_HAS_XCB) && QT_CONFIG(xcb)
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Qt merges its own states into the _NET_WM_STATE it finds on an unmapped window, so these survive the
// mapping. All desktops is 0xFFFFFFFF for _NET_WM_DESKTOP.
void setWindowManagerHints(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());

    std::vector<xcb_atom_t> states;
    for (const char* name : DesktopWindow::netWmStates) {
        if (xcb_atom_t atom = internAtom(connection, name); atom != XCB_ATOM_NONE) states.push_back(atom);
    }
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t desktop = internAtom(connection, "_NET_WM_DESKTOP");
    if (state != XCB_ATOM_NONE && !states.empty())
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(states.size()), states.data());
    const uint32_t allDesktops = 0xFFFFFFFFu;
    if (desktop != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                            &allDesktops);
    xcb_flush(connection);
}
#else
void setWindowManagerHints(QWidget&) {}
#endif

}  // namespace

DesktopWindow::DesktopWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
}

void DesktopWindow::showOnDesktop() {
    if (!isVisible()) {
        // Makes the native window, so that its properties can be set before it is mapped.
        (void)winId();
        setWindowManagerHints(*this);
    }
    show();
}

}  // namespace verdany
