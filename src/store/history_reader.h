#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/history_codec.h"
#include "store/history_file.h"
#include "store/history_record.h"

namespace verdany {

// What reading one history file may cost: its decompressed bytes and the JSON values of its text. The
// defaults are the store's own; a reader of a whole history on behalf of others (a film of a received
// gift) asks for less.
struct HistoryReadLimits {
    size_t unzipped = HistoryCodec::maxUnzipped;
    size_t values = SIZE_MAX;
};

// Reads the records of one plant's history, rebuilding each delta from the nearest full record or from
// the state it rebuilt last, so that reading in ascending order costs one decompression per record.
// Records are read straight into the stored model and each delta is applied to it; a chain with a file
// in another form than this program writes is rebuilt as JSON trees instead, with their rules and
// errors. Belongs to one task; not shared between threads.
class HistoryReader {
public:
    using Limits = HistoryReadLimits;

    explicit HistoryReader(std::vector<HistoryFile> files, Limits limits = {});
    explicit HistoryReader(const std::filesystem::path& folder, Limits limits = {});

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
    // The same without a copy: the reference holds until the next call on this reader.
    const nlohmann::json& treeAt(size_t index);

    // The stored model of the record at a position, as its rounded tree holds it: neither checked nor
    // compacted, its species by stored id and name (`GrowthModel::blank`). Nothing when a file of its
    // chain is in another form than this program writes; throws as `read` does for a damaged chain.
    std::optional<GrowthModel> stored(size_t index);

    // The head and the stored model of the record at a position, as `stored` gives the model.
    struct StoredState {
        HistoryCodec::Head head;
        GrowthModel model;
    };
    std::optional<StoredState> storedState(size_t index);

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
    struct Stored {
        size_t index;
        GrowthModel model;
        HistoryCodec::Head head;
        // What changed of the model since it last passed the consistency check; all of it until then.
        ModelDelta::Changes unchecked{.whole = true};
    };

    size_t indexOf(const HistoryFile& file) const;
    const nlohmann::json& treeRef(size_t index);
    const nlohmann::json& fullTreeRef(size_t index);
    // Brings the stored model to the record at `index`; false when the chain is for the trees.
    bool storedAt(size_t index);

    nlohmann::json readFull(const HistoryFile& file);
    nlohmann::json readText(const HistoryFile& file);
    // The text of a file within the limits, for the stored model's reading: it holds until the next
    // file is read.
    std::string_view storedText(const HistoryFile& file);

    // Runs `step`, the reading of the file at `position`; when it throws, that file is the failure.
    template <class Step>
    auto blaming(size_t position, Step&& step) -> decltype(step());

    std::vector<HistoryFile> files_;
    Limits limits_;
    std::optional<Cached> cached_;
    std::optional<Stored> stored_;
    std::optional<size_t> failure_;
    // Every file is unzipped into this one room: reading in order costs no allocation per file.
    HistoryCodec::Room room_;
};

}  // namespace verdany
