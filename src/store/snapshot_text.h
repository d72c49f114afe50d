#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/growth_model.h"
#include "store/history_codec.h"

namespace verdany {

// The current snapshot's text, byte for byte what `HistoryCodec::writeSnapshot` writes, made with the
// last snapshot's text at hand: the text of every internode member that has not changed since is
// copied from it. A growing plant changes a few members of each internode a day (its width, its buds'
// light), and finding the shortest text of each real is most of the cost of writing a big plant.
// Holds the last text and where each internode member lies in it; used by one thread at a time.
class SnapshotText {
public:
    SnapshotText() = default;
    SnapshotText(const SnapshotText&) = delete;
    SnapshotText& operator=(const SnapshotText&) = delete;

    // The snapshot of `model` under `head`; the reference holds until the next call. Throws the JSON
    // writer's error on a string that is not UTF-8, and then forgets the last text.
    const std::string& write(const HistoryCodec::Head& head, const GrowthModel& model);

    // Lets go of the last text and its model.
    void clear();

private:
    class NodeWriter;

    void writeNodes(std::string& out, const NodeList& nodes);

    std::string text_;
    std::optional<GrowthModel> model_;
    // For each internode of the last text, `stride` offsets: its opening brace, the start of each of
    // its members in their stored order (empty for an absent one) and its closing brace.
    std::vector<uint32_t> spans_;
    std::vector<uint32_t> nextSpans_;
};

}  // namespace verdany
