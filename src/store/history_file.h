#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/history_codec.h"
#include "store/history_kind.h"
#include "store/history_record.h"

namespace verdany {

// One numbered file of a plant's history folder "storia": a full record "000001-inizio.json.z" or a
// delta record "000002-ciclo.delta.z".
struct HistoryFile {
    int64_t seq = 0;
    HistoryKind kind = HistoryKind::start;
    std::filesystem::path url;
    bool delta = false;

    std::string fileName() const { return url.filename().string(); }

    // "%06d-kind.json.z" or "%06d-kind.delta.z"; longer numbers widen the name.
    static std::string name(int64_t seq, HistoryKind kind, bool delta);

    // The file named by the last component of `url`, or nothing when that is no history file name.
    static std::optional<HistoryFile> parse(const std::filesystem::path& url);

    // The history files of a plant folder, ascending by `seq`; equal numbers keep the listing order.
    // Symbolic links are not followed: a "storia" that is one lists nothing, and links inside it are
    // left out.
    static std::vector<HistoryFile> all(const std::filesystem::path& folder);

    // Sets aside (and logs) every symbolic link that stands where the history keeps its files:
    // "attuale.json.z", "storia" itself and, in a real "storia", each link named like a history file.
    // A plant folder from elsewhere could otherwise lead reads and writes out of the store.
    static void setAsideLinks(const std::filesystem::path& folder);

    static std::filesystem::path dir(const std::filesystem::path& folder) { return folder / "storia"; }
    static std::filesystem::path currentURL(const std::filesystem::path& folder) {
        return folder / "attuale.json.z";
    }

    // The current snapshot "attuale.json.z". Throws.
    static HistoryRecord readCurrent(const std::filesystem::path& folder);

    // The decompressed bytes of a history file or snapshot, within `limit`. Throws `std::system_error`
    // when the file cannot be read and `HistoryDelta::Corrupt` when it is damaged or too large.
    static std::string unzipped(const std::filesystem::path& url, size_t limit = HistoryCodec::maxUnzipped);
    // The same bytes in `room`, for a reader of many files: they hold until the room is used again.
    static std::string_view unzipped(const std::filesystem::path& url, size_t limit,
                                     HistoryCodec::Room& room);
};

}  // namespace verdany
