#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verdany {

// An application the desktop lists as able to open a type of file: its desktop entry's id
// ("org.gnome.Totem.desktop"), its shown name and its command line.
struct DesktopApp {
    std::string id;
    std::string name;
    std::string exec;
    friend bool operator==(const DesktopApp&, const DesktopApp&) = default;
};

// The applications of the desktop's MIME database, found in the "applications" folders of the XDG data
// folders, each entry a key file of groups and keys.
struct DesktopApps {
    // The entry `text` named `id` when it is a shown application that lists `mimeType`: its [Desktop
    // Entry] group with Type=Application, a Name and an Exec, neither NoDisplay nor Hidden.
    static std::optional<DesktopApp> parse(std::string_view text, const std::string& id,
                                           const std::string& mimeType);

    // The arguments that open `file` with `exec`: the command split as a shell would split it, the
    // file in place of its first file field code (%f %F %u %U), the other field codes dropped; a
    // command without a file field gets the file at its end.
    static std::vector<std::string> arguments(const std::string& exec, const std::filesystem::path& file);

    // Every application for `mimeType` in `folders` (the first folder holding an id wins, as the
    // user's own entries come first), sorted by name.
    static std::vector<DesktopApp> find(const std::string& mimeType,
                                        const std::vector<std::filesystem::path>& folders);
    // The "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, in that order.
    static std::vector<std::filesystem::path> folders();

    // Starts `app` on `file`, detached; false when it could not be started.
    static bool open(const DesktopApp& app, const std::filesystem::path& file);
};

}  // namespace verdany
