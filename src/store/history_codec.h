#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "store/history_kind.h"
#include "store/history_record.h"

namespace verdany {

// Compression and decoding of history files: raw DEFLATE with no header or checksum, JSON inside.
struct HistoryCodec {
    // No history file may decompress to more than this.
    static constexpr size_t maxUnzipped = 536870912;

    // The head of the current snapshot; the model follows it as the last member.
    struct Head {
        int64_t format = HistoryRecord::currentFormat;
        std::string kind;
        double date = 0;
        int64_t cycle = 0;
        std::string pot;
        std::optional<std::string> tool;
    };

    HistoryCodec() = delete;

    // Raw DEFLATE of `bytes`. Throws `std::runtime_error` when zlib fails.
    static std::string zip(std::string_view bytes);

    // Streams `bytes` through the decompressor; throws `HistoryDelta::Corrupt` on a damaged or
    // truncated stream and as soon as the output would pass `limit`, before allocating past it.
    static std::string unzip(std::string_view bytes, size_t limit);

    // A record from its JSON text or its parsed tree. Throws `HistoryDelta::Corrupt`, the parser's
    // errors or `DecodingError`. A record of a newer format is logged and returned.
    static HistoryRecord decode(std::string_view bytes);
    static HistoryRecord decodeTree(const nlohmann::json& tree);

    // The current snapshot's uncompressed bytes: the sorted head with `model` appended unchanged.
    // Throws `HistoryDelta::Corrupt` "testata" when the head does not end in a brace.
    static std::string record(HistoryKind kind, double date, int64_t cycle, const std::string& pot,
                              std::optional<CutTool> tool, std::string_view model);
};

}  // namespace verdany
