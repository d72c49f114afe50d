/*
 * Checks two decisions taken from a description of the display session: which Qt platform to ask
 * for at the start, and which notes to log once the platform is known. Both are plain functions of
 * their arguments, so the tables need neither a display nor a Qt application.
 */
#include <gtest/gtest.h>

#include "platform/display_session.h"

namespace verdany {
namespace {

TEST(DisplaySessionTest, AWaylandSessionWithXWaylandRunsOnX11UnlessThePlatformWasChosen) {
    struct Case {
        const char* name;
        DisplaySession session;
        const char* asked;
    };
    // Only a session with both Wayland and X11, and with no platform chosen by the user, asks for
    // xcb. An empty answer means that nothing is asked for.
    const Case cases[] = {
        {"X11", {.x11 = true}, ""},
        {"Wayland with XWayland", {.wayland = true, .x11 = true}, "xcb"},
        {"Wayland without XWayland", {.wayland = true}, ""},
        {"Wayland, the user chose Wayland", {.wayland = true, .x11 = true, .askedPlatform = "wayland"}, ""},
        {"Wayland, the user chose offscreen",
         {.wayland = true, .x11 = true, .askedPlatform = "offscreen"},
         ""},
        {"no display at all", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platformToAsk(c.session), c.asked) << c.name;
}

TEST(DisplaySessionTest, TheLogSaysWhatAWaylandSessionWithholds) {
    struct Case {
        const char* name;
        DisplaySession session;
        const char* platform;
        const char* firstWords;
    };
    // The second and third rows have the same session and differ only in the platform in use, so
    // the note must follow the platform. A null firstWords means that no note is expected.
    const Case cases[] = {
        {"X11", {.x11 = true}, "xcb", nullptr},
        {"through XWayland",
         {.wayland = true, .x11 = true},
         "xcb",
         "wayland: le finestre passano da XWayland"},
        {"on Wayland itself", {.wayland = true, .x11 = true}, "wayland", "wayland senza XWayland: "},
        {"offscreen in a Wayland session", {.wayland = true}, "offscreen", nullptr},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> notes = sessionNotes(c.session, c.platform);
        if (c.firstWords == nullptr) {
            EXPECT_TRUE(notes.empty()) << c.name;
            continue;
        }
        // Must stop the test when it fails, since notes[0] is read next and does not exist in an
        // empty list.
        ASSERT_FALSE(notes.empty()) << c.name;
        EXPECT_EQ(notes[0].rfind(c.firstWords, 0), 0u) << c.name << ": " << notes[0];
    }
}

}  // namespace
}  // namespace verdany
