#pragma once

#include <filesystem>

namespace verdany {

// The user's base folders after the XDG base-directory rules: a variable that is unset, empty or not
// an absolute path is ignored in favour of the default under the home folder.
struct XdgFolders {
    // $HOME when it is an absolute path, else the home folder of the user's account entry.
    static std::filesystem::path home();
    // $XDG_CONFIG_HOME or ~/.config: settings.
    static std::filesystem::path configHome();
    // $XDG_DATA_HOME or ~/.local/share: the plant store.
    static std::filesystem::path dataHome();
    // $XDG_STATE_HOME or ~/.local/state: logs.
    static std::filesystem::path stateHome();
    // $XDG_CACHE_HOME or ~/.cache: what can be made again, such as compiled shaders.
    static std::filesystem::path cacheHome();
};

}  // namespace verdany
