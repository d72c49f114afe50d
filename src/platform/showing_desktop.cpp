/*
 * Speaks to the X11 window manager over Qt's own connection: it reads properties of the root
 * window and of the listed windows, and sends a message to ask for a state. The ids from
 * `visibleOtherWindows()` are what `restore()` takes later, once the desktop has been shown.
 * Nothing is remembered between calls, and atoms and properties are asked of the server anew, each
 * with a wait for the reply. A build without xcb gets the second set of functions, which offer
 * nothing.
 */
#include "platform/showing_desktop.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
// Says just that the header was found; the X11 code also needs a Qt built with xcb.
#define VERDANY_HAS_XCB 1
#endif

namespace verdany {

#if defined(VERDANY_HAS_XCB) && QT_CONFIG(xcb)
namespace {

// Null before the application object exists and when it runs on another platform, such as Wayland.
// The connection is Qt's and must not be closed here.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // The root of the first screen, or none when the server lists no screen.
    return it.rem ? it.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request fails.
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t value = reply->atom;
    // xcb allocates replies with malloc and leaves them to the caller to free.
    std::free(reply);
    return value;
}

// The 32-bit items of a window property, at most 4096 of them.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    std::vector<uint32_t> items;
    xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, window, name, type, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply) return items;
    // A property the window does not have comes back with format 0 and gives an empty list, the
    // same as a failed request.
    if (reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes are 3 items.
        items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

bool isOwnWindow(xcb_window_t window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // `internalWinId()` gives 0 for a widget without a native window, where `winId()` would
        // create one.
        if (widget->internalWinId() == window) return true;
    }
    return false;
}

}  // namespace

bool ShowingDesktop::supported(std::string* why) {
    xcb_connection_t* c = connection();
    if (!c) {
        if (why) *why = "nessun display X11";
        return false;
    }
    const xcb_atom_t wanted = atom(c, "_NET_SHOWING_DESKTOP");
    for (uint32_t item : property(c, rootWindow(c), atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM)) {
        if (item == wanted) return true;
    }
    if (why) *why = "il gestore delle finestre non offre _NET_SHOWING_DESKTOP";
    return false;
}

bool ShowingDesktop::request(bool on) {
    // Also makes sure there is a connection, so the one fetched next is not tested again.
    if (!supported()) return false;
    xcb_connection_t* c = connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = rootWindow(c);
    event.type = atom(c, "_NET_SHOWING_DESKTOP");
    event.data.data32[0] = on ? 1 : 0;
    // Sent to the root window with the two substructure masks, which is how EWMH has a client
    // reach the window manager.
    xcb_send_event(c, 0, event.window,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    // xcb holds requests back in a buffer; without the flush the message could wait there for some
    // later call.
    xcb_flush(c);
    // True says that the message was sent, not that the window manager has acted on it.
    return true;
}

// A window without the state property counts as shown.
static bool isHidden(xcb_connection_t* c, xcb_window_t window) {
    const xcb_atom_t hidden = atom(c, "_NET_WM_STATE_HIDDEN");
    for (uint32_t item : property(c, window, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM)) {
        if (item == hidden) return true;
    }
    return false;
}

// An application's window rather than a panel, a dock or the desktop: no type, or a normal one.
static bool isNormal(xcb_connection_t* c, xcb_window_t window) {
    const std::vector<uint32_t> types = property(c, window, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    // The types are listed in order of preference, so the first one decides.
    return types.empty() || types.front() == atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
}

std::vector<uint32_t> ShowingDesktop::visibleOtherWindows() {
    std::vector<uint32_t> windows;
    xcb_connection_t* c = connection();
    if (!c) return windows;
    for (uint32_t window : property(c, rootWindow(c), atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        // The test for own windows comes first because it asks Qt alone; the other two wait for
        // the server.
        if (!isOwnWindow(window) && isNormal(c, window) && !isHidden(c, window)) windows.push_back(window);
    }
    return windows;
}

void ShowingDesktop::restore(const std::vector<uint32_t>& windows) {
    xcb_connection_t* c = connection();
    if (!c) return;
    // Read once, before the loop, and used for all of `windows`.
    const std::vector<uint32_t> listed =
        property(c, rootWindow(c), atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    for (uint32_t window : windows) {
        // A window closed meanwhile is no longer listed; its id may belong to another by now.
        if (std::find(listed.begin(), listed.end(), window) == listed.end()) continue;
        // Windows that are already shown are left alone. Mapping an iconified window asks the
        // window manager to bring it back.
        if (isHidden(c, window)) xcb_map_window(c, window);
    }
    xcb_flush(c);
}

#else

// The same reason as for a missing display, so callers need not tell the two builds apart.
bool ShowingDesktop::supported(std::string* why) {
    if (why) *why = "nessun display X11";
    return false;
}

bool ShowingDesktop::request(bool) {
    return false;
}

std::vector<uint32_t> ShowingDesktop::visibleOtherWindows() {
    return {};
}

// Nothing to map: `visibleOtherWindows()` gives no ids in this build.
void ShowingDesktop::restore(const std::vector<uint32_t>&) {}

#endif

}  // namespace verdany
