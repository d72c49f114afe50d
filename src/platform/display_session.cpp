/*
 * Takes a snapshot of the display variables and derives from it which Qt platform to request and
 * what to log about its limits. Both decisions use only the snapshot and never the environment, so
 * they can be tried with any made-up session. `platformToAsk` serves before Qt starts, while
 * `sessionNotes` needs the name of the platform in use.
 */
#include "platform/display_session.h"

#include <cstdlib>

namespace verdany {
namespace {

// A variable that is set but empty counts as absent.
bool announced(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

DisplaySession displaySessionFromEnvironment() {
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    return {.wayland = announced("WAYLAND_DISPLAY"),
            .x11 = announced("DISPLAY"),
            .askedPlatform = asked != nullptr ? asked : ""};
}

std::string platformToAsk(const DisplaySession& session) {
    // With both displays and nothing asked this gives "xcb". An explicit "wayland" is respected,
    // and a session without an X server is left to Qt, since xcb could not connect there.
    if (session.wayland && session.x11 && session.askedPlatform.empty()) return "xcb";
    return "";
}

std::vector<std::string> sessionNotes(const DisplaySession& session, const std::string& platformName) {
    if (!session.wayland) return {};
    if (platformName == "xcb") {
        return {
            "wayland: le finestre passano da XWayland; le piante crescono, si disegnano trasparenti e si "
            "salvano come su X11",
            "wayland: il compositore può ignorare i punti in cui stanno le piante (le affianca o le apre "
            "una sopra l'altra), dar loro una cornice e non tenerle sotto le altre finestre né su ogni "
            "spazio di lavoro",
            "wayland: la modalità giardinaggio nasconde le altre finestre solo se il compositore lo "
            "consente; l'icona di stato c'è solo dove il desktop ospita un'area di notifica",
        };
    }
    if (platformName == "wayland") {
        return {
            "wayland senza XWayland: le piante crescono, si disegnano trasparenti e si salvano",
            "wayland senza XWayland: le piante sono finestre comuni: il compositore sceglie dove stanno, "
            "e non si tengono sotto le altre finestre né su ogni spazio di lavoro",
            "wayland senza XWayland: la modalità giardinaggio non nasconde le altre finestre; l'icona di "
            "stato c'è solo dove il desktop ospita un'area di notifica",
        };
    }
    // Any other platform, such as "offscreen", has no notes.
    return {};
}

}  // namespace verdany
