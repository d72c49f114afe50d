#pragma once

#include <vector>

#include "core/point.h"
#include "garden/cursor_picture.h"
#include "timelapse/tool_picture.h"

namespace verdany {

// The twelve tilt frames of a care tool's cursor: frame i shows the tool turned by `tilt` × i / 11
// about its anchor, frame 0 upright and frame 11 fully tilted, each with a soft shadow. Every frame's
// hot spot is the anchor, so the anchor stays under the pointer while the tool tips over. Drawn once,
// when a pour is made; while pouring a frame is only chosen.
struct ToolCursors {
    static constexpr int count = 12;

    // `anchor` is in the picture's own points, y up from its lower left corner; `tilt` in radians.
    ToolCursors(const ToolPicture& picture, Point anchor, double tilt, double scale);

    std::vector<CursorPicture> frames;

    // The frame for a tilt `fraction` of the full tilt, 0 to 1.
    const CursorPicture& frame(double fraction) const;
};

}  // namespace verdany
