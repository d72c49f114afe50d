#pragma once

#include <cstddef>
#include <string>

#include "core/growth_model.h"
#include "store/history_codec.h"

namespace verdany {

// The compressed snapshot of a big plant, made in pieces on several threads: its internodes are cut
// into runs of about the same length, and each run is written and compressed on a thread of its own
// while the calling thread does the first run and what comes before and after the internodes. The
// compressed pieces join in their order into one stream whose text is byte for byte what
// `HistoryCodec::writeSnapshot` writes, so a reader cannot tell how it was made. The append of a big
// plant waits for its snapshot, and writing and compressing it on one thread took most of that wait.
class SnapshotPieces {
public:
    struct Options {
        // Runs of internodes, the calling thread's included; one makes the whole snapshot here.
        size_t pieces = 4;
    };

    SnapshotPieces() = delete;

    // The raw DEFLATE stream of the snapshot of `model` under `head`. Throws what `writeSnapshot` and
    // `HistoryCodec::zip` throw. The texts are made in buffers the calling thread keeps between calls,
    // so that a big snapshot lands on memory already in use rather than on fresh pages; ones that grew
    // past 64 MiB in all are let go after the call.
    static std::string zipped(const HistoryCodec::Head& head, const GrowthModel& model, Options options);
    // Lets go of the texts and rooms the calling thread keeps for `zipped`: for a thread whose next
    // snapshot is hours away, for which tens of megabytes would wait.
    static void letBuffersGo();
};

}  // namespace verdany
