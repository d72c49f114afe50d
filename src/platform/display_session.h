#pragma once

#include <string>
#include <vector>

namespace verdany {

// The display the application starts on, read from the environment before Qt chooses its platform. The
// plant windows are made for X11: they ask to stand at given points, below other windows and on every
// workspace, which Wayland does not let a client ask for.
struct DisplaySession {
    // WAYLAND_DISPLAY names a compositor.
    bool wayland = false;
    // DISPLAY names an X server (XWayland in a Wayland session).
    bool x11 = false;
    // QT_QPA_PLATFORM as the user set it; empty when unset.
    std::string askedPlatform;
};

// The session of this process's environment.
DisplaySession displaySessionFromEnvironment();

// The Qt platform to ask for: "xcb" in a Wayland session that offers XWayland when the user asked for
// none, so that the plant windows keep X11's positions and stacking; empty to leave the choice to Qt.
std::string platformToAsk(const DisplaySession& session);

// The log lines that say what the application can and cannot do in `session` on Qt's platform
// `platformName`; none for an X11 session.
std::vector<std::string> sessionNotes(const DisplaySession& session, const std::string& platformName);

}  // namespace verdany
