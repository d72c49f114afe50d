#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace verdany::test {

// One member of a zip written byte by byte, so that a test can make archives no honest writer makes:
// any name, any type in the Unix mode, and declared sizes that lie.
struct RawMember {
    std::string name;
    std::string data;
    mode_t mode = S_IFREG | 0644;
    bool deflate = false;
    std::optional<uint32_t> declaredSize;  // the uncompressed size the headers claim; the true one else
};

// Writes the members as a zip archive at `path`.
void writeRawZip(const std::filesystem::path& path, const std::vector<RawMember>& members);

}  // namespace verdany::test
