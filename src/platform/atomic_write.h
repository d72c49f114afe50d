#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace verdany {

// Replaces the file at `path` with `bytes` so that a crash at any moment leaves either the old or the
// new file: a temporary file beside it is written, synchronised and renamed over it. Returns the
// empty string on success, else what failed (the old file is then untouched).
std::string writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                unsigned permissions = 0600);

}  // namespace verdany
