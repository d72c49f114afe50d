#pragma once

#include <filesystem>
#include <optional>

namespace verdany {

// The user's own folders that files made for the user land in, as the XDG user directories name them
// (user-dirs.dirs, which `xdg-user-dirs-update` writes in the user's language).
enum class UserFolder { videos, pictures, desktop, downloads };

// The folder of that kind; none when the session names none and there is no home to put it in.
std::optional<std::filesystem::path> userFolder(UserFolder kind);

}  // namespace verdany
