/*
 * Reads a zip's entry list straight from its bytes. `findDirectory` finds the end record near the
 * file's end and returns where the directory lies; `readZipDirectory` loads that block in one read
 * and walks its headers. A failed read or a wrong signature gives none rather than a shorter list.
 */
#include "gifts/zip_directory.h"

#include <fstream>
#include <string_view>

namespace verdany {
namespace {

// The unsigned cast keeps a byte such as 0x80 from spreading its sign into the higher bits. The
// bytes 50 4b 01 02 give 0x02014b50. The caller makes sure that `at + width` lies inside `bytes`.
uint64_t little(std::string_view bytes, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

std::optional<std::string> readAt(std::ifstream& in, uint64_t offset, size_t length) {
    std::string bytes(length, '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(length))) return std::nullopt;
    return bytes;
}

struct Directory {
    uint64_t count = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
};

// The end record, searched backwards over the longest comment a zip may carry, and its 64-bit form when
// the short one says the counts did not fit.
std::optional<Directory> findDirectory(std::ifstream& in, uint64_t fileSize) {
    const uint64_t window = std::min<uint64_t>(fileSize, 65535 + 22);
    const std::optional<std::string> tail = readAt(in, fileSize - window, window);
    if (!tail || window < 22) return std::nullopt;
    // The decrement sits in the test, so the unsigned index can reach 0 and stop there: a window
    // of 100 tries 78 down to 0.
    for (size_t at = window - 22 + 1; at-- > 0;) {
        if (little(*tail, at, 4) != 0x06054b50) continue;
        Directory found{little(*tail, at + 10, 2), little(*tail, at + 12, 4), little(*tail, at + 16, 4)};
        if (found.count == 0xffff || found.size == 0xffffffff || found.offset == 0xffffffff) {
            // The 20-byte locator stands right before the end record and holds, from its byte 8,
            // the offset of the 64-bit record.
            if (at < 20 || little(*tail, at - 20, 4) != 0x07064b50) return std::nullopt;
            const uint64_t recordAt = little(*tail, at - 20 + 8, 8);
            const std::optional<std::string> record = readAt(in, recordAt, 56);
            if (!record || little(*record, 0, 4) != 0x06064b50) return std::nullopt;
            found = {little(*record, 32, 8), little(*record, 40, 8), little(*record, 48, 8)};
        }
        // Subtracting avoids the overflow that offset plus size could have. The check also bounds
        // the directory's buffer by the file's size.
        if (found.offset > fileSize || found.size > fileSize - found.offset) return std::nullopt;
        return found;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<ZipDirectoryEntry>> readZipDirectory(const std::filesystem::path& path,
                                                               size_t limit) {
    std::error_code error;
    const uintmax_t fileSize = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) return std::nullopt;
    const std::optional<Directory> directory = findDirectory(in, fileSize);
    if (!directory) return std::nullopt;
    const std::optional<std::string> bytes = readAt(in, directory->offset, directory->size);
    if (!bytes) return std::nullopt;
    std::vector<ZipDirectoryEntry> entries;
    size_t at = 0;
    for (uint64_t i = 0; i < directory->count; ++i) {
        // With a limit of 2 and three entries listed, two are read and an empty third marks the
        // excess.
        if (entries.size() == limit) {
            entries.emplace_back();
            break;
        }
        if (at + 46 > bytes->size() || little(*bytes, at, 4) != 0x02014b50) return std::nullopt;
        const size_t nameLength = little(*bytes, at + 28, 2);
        const size_t next = at + 46 + nameLength + little(*bytes, at + 30, 2) + little(*bytes, at + 32, 2);
        if (next > bytes->size()) return std::nullopt;
        ZipDirectoryEntry entry{.name = bytes->substr(at + 46, nameLength)};
        // Host 3 is Unix, and the mode is the upper half of the attributes: 0x81a40000 gives octal
        // 100644.
        if (little(*bytes, at + 5, 1) == 3)
            entry.unixMode = static_cast<mode_t>(little(*bytes, at + 38, 4) >> 16);
        entries.push_back(std::move(entry));
        at = next;
    }
    return entries;
}

}  // namespace verdany
