#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/growth_model.h"
#include "store/history_codec.h"
#include "store/history_file.h"
#include "store/history_kind.h"
#include "store/history_record.h"

namespace verdany {

// Appends the records of one plant's history and finds its newest readable state. It keeps the model of
// the newest history file, so that a normal append reads no file, and writes every record straight from
// the models. Between appends it keeps nothing else of a plant's size: a long-lived plant's snapshot text
// runs to tens of megabytes, and writing it afresh costs little more than copying it from the last one,
// since a growing plant changes most of its internodes a day. Used by one thread at a time.
class HistoryWriter {
public:
    // A full record is written at least once every this many files.
    static constexpr int64_t fullEvery = 30;

    struct Written {
        int64_t seq = 0;           // the new file, or the newest existing one for a saved-kind append
        int64_t bytes = 0;         // compressed size of the new history file; 0 when none was written
        int64_t currentBytes = 0;  // compressed size of the current snapshot
        bool delta = false;
    };

    // The writer of the history in `folder`; symbolic links where the history keeps its files are set
    // aside first (`HistoryFile::setAsideLinks`).
    explicit HistoryWriter(std::filesystem::path folder);

    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    const std::vector<HistoryFile>& files() const { return files_; }
    int64_t sinceFull() const { return sinceFull_; }

    // Rewrites "attuale.json.z" with `model` at its cycle and, unless `kind` is `saved`, writes the next
    // history file, a delta against the previous one when it may. Throws the errors of encoding,
    // compression and writing, and refuses to write through a plant folder or "storia" that is a
    // symbolic link; the list changes only once the file is written. The writer keeps a copy of `model`
    // that shares its nodes.
    Written append(HistoryKind kind, const GrowthModel& model, const std::string& pot,
                   std::optional<CutTool> tool, double date);
    // The same, keeping `model` itself rather than a copy of it: an owner that keeps the model it
    // recorded shares it with the writer, and a long-lived plant's model is held once between appends.
    Written append(HistoryKind kind, std::shared_ptr<const GrowthModel> model, const std::string& pot,
                   std::optional<CutTool> tool, double date);

    // Lets go of the buffers the calling thread keeps for the snapshots it writes, whatever the plant:
    // worth keeping while its appends come seconds apart, not for the hours of a plant at natural speed.
    static void letBuffersGo();

    // Deletes the files with these numbers and the saved-kind files above the smallest of them.
    void remove(const std::vector<int64_t>& seqs);

    // The snapshot, or else the newest history record that reads; every unreadable state is reported
    // to `problem`. Never throws.
    std::optional<HistoryRecord> latest(const std::function<void(const std::string&)>& problem);

private:
    // The newest history file's model: the model appended, or the stored model read back from the file.
    // A chain in another form than this program writes is kept as its rounded tree instead.
    struct Base {
        int64_t seq;
        std::shared_ptr<const GrowthModel> model;
        nlohmann::json tree;
    };

    void recoverBase();
    // The compressed history record of `model`, a delta against the base or full, and the size of its
    // text; the text is made in room for `expected` bytes.
    struct Zipped {
        std::string bytes;
        size_t textBytes = 0;
    };
    Zipped zippedRecord(const HistoryCodec::Head& head, const GrowthModel& model, bool delta,
                        size_t expected) const;

    bool mayWriteDelta() const { return sinceFull_ + 1 <= fullEvery - 1; }
    void countSinceFull();

    std::filesystem::path folder_;
    std::vector<HistoryFile> files_;
    std::optional<Base> base_;
    int64_t sinceFull_ = 0;
    // The sizes of the last records' texts, so that the next ones are made in room of about their size
    // at once rather than grown by copying: a full record's and a delta's.
    size_t fullText_ = 0;
    size_t deltaText_ = 0;
};

}  // namespace verdany
