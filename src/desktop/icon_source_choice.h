#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/desktop_layout.h"

namespace verdany {

class DesktopIconSource;

// What the running session tells about who draws the desktop's icons.
struct DesktopHints {
    std::string currentDesktop;                       // $XDG_CURRENT_DESKTOP
    std::vector<std::vector<std::string>> processes;  // the argument lists of the user's processes
};

// The file manager whose desktop draws the icons, and how to find what it keeps.
struct IconSourceChoice {
    enum class Kind { none, pcmanfm, caja, nemo };
    Kind kind = Kind::none;
    std::string profile;  // PCManFM's profile
    std::string why;      // with none: why no desktop is read

    friend bool operator==(const IconSourceChoice&, const IconSourceChoice&) = default;
};

// The desktop to read: a file manager found drawing the desktop wins, else the session's desktop name
// says which one draws it; otherwise none. Pure, over the hints.
IconSourceChoice chooseIconSource(const DesktopHints& hints);

// The hints of this session: its desktop name and the argument lists of the processes under /proc that
// belong to this user.
DesktopHints sessionDesktopHints();

// The folders a source reads: the user's settings folder and desktop folder.
struct IconSourceFolders {
    std::filesystem::path config;
    std::filesystem::path desktop;
};

// The source for a choice, reading `folders` for a desktop laid out as `layout`.
std::shared_ptr<DesktopIconSource> makeIconSource(const IconSourceChoice& choice,
                                                  const IconSourceFolders& folders,
                                                  const DesktopLayout& layout);

// The source of this session: the file manager that draws its desktop, reading the user's folders, for
// the screens as they are now. Main thread.
std::shared_ptr<DesktopIconSource> sessionIconSource();

}  // namespace verdany
