#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/point.h"
#include "core/rect.h"
#include "store/history_file.h"
#include "store/history_record.h"
#include "timelapse/solid_extent.h"
#include "timelapse/tool_kind.h"

namespace verdany {

// What is learnt from a plant's history before a film is drawn. A value: once made it never changes,
// and one plan may serve several films of the same plant.
struct TimeLapsePlan {
    struct Widest {
        double width = -1;
        double midX = 0;
        friend bool operator==(const Widest&, const Widest&) = default;
    };

    std::vector<HistoryFile> files;  // the records shown, in history order
    Rect box = Rect::null();         // every shown state's pot and plant, grown, in desktop points
    Rect rel = Rect::null();         // the same about each state's base point
    Widest widest;                   // the widest single state about its base
    Point firstBase;
    Point lastBase;
    Size screen{400, 400};                      // the desktop the film is composed on
    std::shared_ptr<const HistoryRecord> last;  // the last shown state, decoded in full
    int64_t cycles = 0;                         // growth steps shown
    int64_t cuts = 0;                           // after-cut states shown
    std::map<int64_t, ToolPause> pauses;        // by the record's sequence number
    int64_t firstCycle = 0;                     // day of the first shown state
    int64_t lastCycle = 0;                      // day of the last one
    std::optional<SolidExtent> solid;           // only when a shown state grows in 3D
    std::map<int64_t, int64_t> spans;           // sequence number → days since the previous state, ≥ 2
};

}  // namespace verdany
