#pragma once

#include <QWidget>

namespace verdany {

// A top-level window that stands on the desktop beside the icons: frameless and translucent, it never
// takes the mouse, the keyboard or the focus, stays below normal windows on every workspace and is left
// out of taskbars, pagers and window cycling. Closing it only hides it.
//
// X11 has no level between the wallpaper and the desktop icons. The window asks the window manager for
// _NET_WM_STATE_BELOW, _NET_WM_STATE_STICKY, _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER and
// for _NET_WM_DESKTOP on all desktops; on other platforms the Qt window flags alone carry these wishes.
//
// A reparenting window manager puts the window into a frame window of its own, even without
// decorations, and the pointer over the frame lands on the frame rather than on what lies below. So the
// window and every window the manager puts around it get an empty input shape, set again whenever the
// window is mapped, reparented or configured, since managers reshape their frames then.
class DesktopWindow : public QWidget {
public:
    DesktopWindow();

    // Shows the window without activating it. A window that is not mapped gets its window-manager
    // states first, since a window manager reads them when it maps the window.
    void showOnDesktop();

    // Empties the input shape of the window and of its frames up to the root; nothing on a platform
    // other than X11.
    void passInputThrough();

    // Makes the window and the frames around it wholly transparent to a compositor. A window that goes
    // while it is drawn leaves for a moment the frame a reparenting manager gave it, in the frame's own
    // opaque background; one that vanishes first and goes once the compositor has drawn it so leaves
    // nothing. Nothing on a platform other than X11.
    void vanish();

    // Waits until the display server has handled every request made so far, such as the last paint.
    static void syncWithServer();

    // The _NET_WM_STATE atoms `showOnDesktop` sets, by name.
    static const char* const netWmStates[4];

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
};

}  // namespace verdany
