#pragma once

#include <filesystem>
#include <string>

namespace verdany {

// Opening at login, through an entry in the user's XDG autostart folder that starts this program.
// Linux has no registration service for it; the desktop's session manager reads the folder.
struct LoginItem {
    // The program an entry starts and where the entry lives.
    struct Place {
        std::filesystem::path program;
        std::filesystem::path entry;
        // The theme icon the entry shows; empty for a program run from its build tree, whose icon is
        // in no theme.
        std::string icon;
    };
    // The running program and "$XDG_CONFIG_HOME/autostart/verdany.desktop", with the application's icon
    // when the program is an installed one.
    static Place standard();

    // Whether the program can be started at login: it is an executable file at an absolute path. The
    // settings and the first-run guide offer opening at login only then.
    static bool available(const Place& place = standard());
    // Writes or removes the entry and logs the outcome; true on success. Removing an entry that is not
    // there succeeds. Never throws.
    static bool set(bool on, const Place& place = standard());
    // Whether the entry is there.
    static bool on(const Place& place = standard());
    // Rewrites an entry that is there but starts another program (a build tree's, before the
    // application was installed) so that it starts `place.program`; logs a rewrite. True when the entry
    // is absent or now starts this program.
    static bool renew(const Place& place = standard());

    // The text of the autostart entry for the place's program and icon.
    static std::string entryText(const Place& place);
};

// `argument` as one argument of a desktop entry's Exec key: quoted when it holds a character the key
// reserves, with the characters the quoting reserves escaped, then the string escapes of a value, with
// percent signs doubled so that none reads as a field code.
std::string desktopExecArgument(const std::string& argument);

}  // namespace verdany
