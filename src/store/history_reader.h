#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/history_file.h"
#include "store/history_record.h"

namespace verdany {

// Reads the records of one plant's history, rebuilding each delta from the nearest full record or from
// the tree it rebuilt last, so that reading in ascending order costs one decompression per record.
// Belongs to one task; not shared between threads.
class HistoryReader {
public:
    explicit HistoryReader(std::vector<HistoryFile> files);
    explicit HistoryReader(const std::filesystem::path& folder);

    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;

    const std::vector<HistoryFile>& files() const { return files_; }

    // The record at a position of `files`. Throws `std::out_of_range` outside the list, and the
    // errors of damaged files (`HistoryDelta::Corrupt`, parse and decoding errors, I/O errors).
    HistoryRecord read(size_t index);
    // The listed record with the sequence number of `file`.
    HistoryRecord read(const HistoryFile& file);

    // The record's JSON tree, an object whose "model" is the rounded model tree.
    nlohmann::json tree(size_t index);
    nlohmann::json tree(const HistoryFile& file);

    static HistoryRecord record(const nlohmann::json& tree);

    // The position of the file whose damage ended the last read or tree that threw: the file itself
    // when it is unreadable, or the full record or delta before it that its chain could not get past.
    // Nothing after one that succeeded.
    std::optional<size_t> lastFailure() const { return failure_; }

private:
    struct Cached {
        size_t index;
        nlohmann::json tree;
    };

    size_t indexOf(const HistoryFile& file) const;
    const nlohmann::json& treeRef(size_t index);
    const nlohmann::json& fullTreeRef(size_t index);

    // Runs `step`, the reading of the file at `position`; when it throws, that file is the failure.
    template <class Step>
    auto blaming(size_t position, Step&& step) -> decltype(step());

    std::vector<HistoryFile> files_;
    std::optional<Cached> cached_;
    std::optional<size_t> failure_;
};

}  // namespace verdany
