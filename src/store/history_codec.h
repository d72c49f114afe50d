#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/growth_model.h"
#include "store/history_kind.h"
#include "store/history_record.h"
#include "store/model_delta.h"

namespace verdany {

// Compression and decoding of history files: raw DEFLATE with no header or checksum, JSON inside.
// Records are written straight from the models and read straight into them; a record in any other
// form than this writer's is read through a JSON tree, with the tree's rules and errors.
struct HistoryCodec {
    // No history file may decompress to more than this.
    static constexpr size_t maxUnzipped = 536870912;

    // The head of a record; the current snapshot has its model after it as the last member.
    struct Head {
        int64_t format = HistoryRecord::currentFormat;
        std::string kind;
        double date = 0;
        int64_t cycle = 0;
        std::string pot;
        std::optional<std::string> tool;
    };

    HistoryCodec() = delete;

    static Head head(HistoryKind kind, double date, int64_t cycle, const std::string& pot,
                     std::optional<CutTool> tool);

    // Raw DEFLATE of `bytes` at the fastest level: the snapshot of a big plant is rewritten at every
    // append. Throws `std::runtime_error` when the compressor fails.
    static std::string zip(std::string_view bytes);
    // Raw DEFLATE of one piece of a longer text into `out`, which has `zipRoom(bytes.size())` bytes: the
    // size written, or 0 when the compressor could not take the piece. Pieces compressed apart, all but
    // the `last` left open, join in their order into one stream of their joined text, so that the
    // pieces of a big text can be compressed on threads of their own.
    static size_t zipPiece(std::string_view bytes, bool last, char* out, size_t room);
    static size_t zipRoom(size_t bytes);

    // The bytes of a raw DEFLATE stream; throws `HistoryDelta::Corrupt` on a damaged or truncated stream
    // and when the output would pass `limit`, never holding more than that.
    static std::string unzip(std::string_view bytes, size_t limit);

    // Output room that is never cleared: a page that no output reaches is never touched, so room to
    // spare, as an unzip's guess at its output needs, costs address space rather than memory. A reader
    // of many files keeps one room for all of them, so that each file lands on pages already in use
    // rather than on a fresh allocation that is faulted in and copied.
    class Room {
    public:
        // At least `wanted` bytes; what they held is lost when the room must grow.
        char* take(size_t wanted);
        size_t size() const { return size_; }

    private:
        std::unique_ptr<char[]> bytes_;
        size_t size_ = 0;
    };

    // The same bytes, unzipped into `room`: they hold until the room is used again.
    static std::string_view unzip(std::string_view bytes, size_t limit, Room& room);

    // A record from its JSON text or its parsed tree. Throws `HistoryDelta::Corrupt`, the parser's
    // errors or `DecodingError`. A record of a newer format is logged and returned.
    static HistoryRecord decode(std::string_view bytes);
    static HistoryRecord decodeTree(const nlohmann::json& tree);

    // The current snapshot's uncompressed bytes: the sorted head with `model` appended unchanged.
    // Throws `HistoryDelta::Corrupt` "testata" when the head does not end in a brace.
    static std::string record(HistoryKind kind, double date, int64_t cycle, const std::string& pot,
                              std::optional<CutTool> tool, std::string_view model);

    // The texts of the snapshot (its model exact), a full record (its model rounded) and a delta record
    // (the change from `old` to `now`, `{"o":{}}` when there is none), appended to `out`. Each is the
    // text the JSON tree of that record prints. Throw the JSON writer's error on a string that is not
    // UTF-8.
    static void writeSnapshot(std::string& out, const Head& head, const GrowthModel& model);
    // The snapshot's text up to its model: the model's text and a closing brace complete it.
    static void writeSnapshotHead(std::string& out, const Head& head);
    static void writeFull(std::string& out, const Head& head, const GrowthModel& model);
    static void writeDelta(std::string& out, const Head& head, int64_t base, const GrowthModel& old,
                           const GrowthModel& now);

    // A full record or a snapshot read into `stored`, a blank model; or a delta record on the file
    // `base` applied to `stored`, the stored model of that file. Only the form the writers above give
    // is read: any other throws `StoredReader::Unusual`, and `stored` is then spoilt.
    // `changes`, when given, is told what the delta changed of the nodes.
    static Head readFull(std::string_view text, GrowthModel& stored);
    static Head readDelta(std::string_view text, int64_t base, GrowthModel& stored,
                          ModelDelta::Changes* changes = nullptr);

    // The record of a head and a stored model, the model made as `decode` makes it. Throws
    // `DecodingError`; a record of a newer format is logged and returned.
    static HistoryRecord fromStored(Head head, GrowthModel stored);
    // The same for a stored model that passed the check and changed since only as `changed` says
    // (`GrowthModel::inconsistencyAfter`).
    static HistoryRecord fromStored(Head head, GrowthModel stored, std::span<const size_t> changed);
};

}  // namespace verdany
