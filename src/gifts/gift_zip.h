#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace verdany {

// Packs a plant folder of the store into "pianta.zip" in a new temporary folder beside it: the folder as
// `<id>/` at the archive's top level with, when `image` is given, its bytes as "regalo.png". Files are
// streamed from disk into the archive, which carries only folders and regular files with their modes and
// times. The zip's path, or none when it cannot be made (a folder that cannot be read is logged); the
// caller deletes the zip's folder once it is done with it. Runs on any thread; touches only that folder.
std::optional<std::filesystem::path> makeZip(const std::filesystem::path& plantFolder, const std::string& id,
                                             const std::optional<std::string>& image);

}  // namespace verdany
