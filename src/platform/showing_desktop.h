#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace verdany {

// The window manager's show-desktop state (EWMH _NET_SHOWING_DESKTOP): on, it hides every normal
// window to show the desktop; off, it shows them again. Only an X11 window manager that lists the state
// in _NET_SUPPORTED offers it. Main thread.
class ShowingDesktop {
public:
    // Whether the window manager offers the state; with `why` set to the reason when it does not.
    static bool supported(std::string* why = nullptr);
    // Asks the window manager for the state; false, with nothing sent, when it is not offered.
    static bool request(bool on);
    // Other normal windows the window manager lists and shows now (not hidden), besides the
    // application's own, by their X11 ids.
    static std::vector<uint32_t> visibleOtherWindows();
    // Maps again those of `windows` that are hidden now: a window manager that showed one window over
    // the desktop may have left the others iconified rather than hidden by the state.
    static void restore(const std::vector<uint32_t>& windows);
};

}  // namespace verdany
