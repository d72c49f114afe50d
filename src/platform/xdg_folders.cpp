/*
 * Works out the base folders from the environment afresh at each call. The four XDG folders go
 * through underHome, which prefers their own variable and otherwise appends a default to home();
 * as both accept absolute paths only and home() ends at "/", the result is absolute. With
 * XDG_CONFIG_HOME set to "cfg" and HOME to "/home/user", configHome() gives "/home/user/.config".
 */
#include "platform/xdg_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace verdany {
namespace {

std::filesystem::path absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path underHome(const char* variable, const char* fallback) {
    std::filesystem::path path = absoluteVariable(variable);
    return path.empty() ? XdgFolders::home() / fallback : path;
}

}  // namespace

std::filesystem::path XdgFolders::home() {
    std::filesystem::path path = absoluteVariable("HOME");
    if (!path.empty()) return path;
    // sysconf returns -1 when the system sets no limit, hence the fixed size.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with `found` null, so both are tested. The strings point
    // into `buffer`; the returned path copies the one it needs.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return "/";
}

std::filesystem::path XdgFolders::configHome() {
    return underHome("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path XdgFolders::dataHome() {
    return underHome("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path XdgFolders::stateHome() {
    return underHome("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path XdgFolders::cacheHome() {
    return underHome("XDG_CACHE_HOME", ".cache");
}

}  // namespace verdany
