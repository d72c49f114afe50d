/*
 * Keeps a window on the desktop by combining Qt's window flags with requests sent over Qt's own
 * X11 connection. `showOnDesktop` creates the native window, writes its hints, empties its input
 * shape and only then maps it; from there `nativeEvent` empties the shape again as the window
 * manager frames or moves the window. The X11 work sits in free helpers that do nothing without a
 * connection, and a build without xcb replaces them with empty ones, so the class itself needs few
 * platform checks.
 */
#include "platform/desktop_window.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QGuiApplication>
#include <QTimer>

#if __has_include(<xcb/xcb.h>) && __has_include(<xcb/shape.h>)
#include <xcb/shape.h>
#include <xcb/xcb.h>
// Defined only when both headers are found; together with Qt's own xcb support it selects the real
// helpers over the empty ones.
#define VERDANY_HAS_XCB 1
#endif

namespace verdany {

const char* const DesktopWindow::netWmStates[4] = {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY",
                                                   "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};

namespace {

#if defined(VERDANY_HAS_XCB) && QT_CONFIG(xcb)
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    // The 0 is only_if_exists, so the server creates an atom it does not know yet. XCB_ATOM_NONE
    // therefore means that no reply came. Each call waits for a round trip.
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
    // On a platform other than X11 the native interface is null and the hints are skipped.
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
    // The property requests are only queued until now; the flush sends them before `showOnDesktop`
    // goes on to map the window.
    xcb_flush(connection);
}
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The window and its ancestors below the root: the frames a window manager puts around it.
std::vector<xcb_window_t> windowAndFrames(xcb_connection_t* connection, xcb_window_t window) {
    std::vector<xcb_window_t> chain;
    // Each step up costs a round trip, and the limit of 16 bounds the climb. A window inside one
    // frame gives {window, frame}; one without a frame gives just itself.
    for (int depth = 0; depth < 16 && window != XCB_WINDOW_NONE; ++depth) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        // A window that has gone gives no reply; the chain found so far is still returned.
        if (!tree) break;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        // xcb replies belong to the caller, so the two ids are copied out before the reply is
        // freed.
        std::free(tree);
        chain.push_back(window);
        if (parent == root || parent == XCB_WINDOW_NONE) break;
        window = parent;
    }
    return chain;
}

void emptyInputShapes(QWidget& window) {
    xcb_connection_t* connection = x11Connection();
    // winId() would create a native window that does not exist yet; this test keeps the call free
    // of that side effect.
    if (!connection || !window.testAttribute(Qt::WA_WState_Created)) return;
    // This data is cached by the connection and must not be freed, unlike the replies above.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!shape || !shape->present) return;
    for (xcb_window_t w : windowAndFrames(connection, static_cast<xcb_window_t>(window.winId()))) {
        // Setting a list of zero rectangles makes the input region empty, so the pointer passes
        // through. Only the input shape changes; what is drawn keeps its bounds.
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w,
                             0, 0, 0, nullptr);
    }
    xcb_flush(connection);
}

// The opacity compositors read from a top-level window, set on the window and on its frames so that it
// holds whichever of them the compositor draws, without waiting for the window manager to copy it.
void setOpacity(QWidget& window, uint32_t opacity) {
    // The scale runs from 0, fully transparent, to 0xFFFFFFFF, fully opaque.
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window.testAttribute(Qt::WA_WState_Created)) return;
    const xcb_atom_t property = internAtom(connection, "_NET_WM_WINDOW_OPACITY");
    if (property == XCB_ATOM_NONE) return;
    for (xcb_window_t w : windowAndFrames(connection, static_cast<xcb_window_t>(window.winId())))
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_CARDINAL, 32, 1,
                            &opacity);
    xcb_flush(connection);
}

void waitForServer() {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    // The focus itself is of no interest. The server handles a connection's requests in order, so
    // a reply to this one means that all earlier ones are done.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
#else
void setWindowManagerHints(QWidget&) {}
void emptyInputShapes(QWidget&) {}
void setOpacity(QWidget&, uint32_t) {}
void waitForServer() {}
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
        // Before mapping there is normally no frame yet, so this covers the window itself; its
        // frames are reached from `nativeEvent` once the manager has reparented it.
        passInputThrough();
    }
    show();
}

void DesktopWindow::passInputThrough() {
    emptyInputShapes(*this);
}

void DesktopWindow::vanish() {
    setOpacity(*this, 0);
}

void DesktopWindow::syncWithServer() {
    waitForServer();
}

bool DesktopWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#if defined(VERDANY_HAS_XCB) && QT_CONFIG(xcb)
    if (eventType == "xcb_generic_event_t" && message != nullptr) {
        // The top bit marks events sent by another client. Masking it off lets the ConfigureNotify
        // events that window managers synthesize count as well.
        const uint8_t type = static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f;
        // The delayed repeat below has `this` as its context, so it is dropped if the window is
        // destroyed within those 50 ms.
        if (type == XCB_MAP_NOTIFY || type == XCB_REPARENT_NOTIFY || type == XCB_CONFIGURE_NOTIFY) {
            passInputThrough();
            // Some managers reshape their frame only after they have told the window; once more when
            // the events of this moment are handled.
            QTimer::singleShot(50, this, [this] { passInputThrough(); });
        }
    }
#endif
    // The event is only observed; Qt still handles it as usual.
    return QWidget::nativeEvent(eventType, message, result);
}

}  // namespace verdany
