#pragma once

#include <filesystem>

namespace verdany {

// The application's read-only resources (textures, localization tables): "share/verdany" beside the
// installed program when it exists, else the source tree's "resources" folder the program was built from.
std::filesystem::path resourceFolder();

}  // namespace verdany
