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
class DesktopWindow : public QWidget {
public:
    DesktopWindow();

    // Shows the window without activating it. A window that is not mapped gets its window-manager
    // states first, since a window manager reads them when it maps the window.
    void showOnDesktop();

    // The _NET_WM_STATE atoms `showOnDesktop` sets, by name.
    static const char* const netWmStates[4];
};

}  // namespace verdany
