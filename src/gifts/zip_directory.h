#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace verdany {

// One entry of a zip's central directory as its bytes stand, before any library tidies it: the name
// exactly as stored (a backslash or a NUL byte stays), and the Unix mode when a Unix system made it.
struct ZipDirectoryEntry {
    std::string name;
    std::optional<mode_t> unixMode;
};

// The central directory of the zip at `path`, in order, read without a zip library, so that the package
// checks see what a hostile archive really says; none when its end record or any entry cannot be read.
// At most `limit` entries are read: a longer directory gives `limit + 1` entries, the last one empty.
std::optional<std::vector<ZipDirectoryEntry>> readZipDirectory(const std::filesystem::path& path,
                                                               size_t limit);

}  // namespace verdany
