#pragma once

#include "core/point.h"

namespace verdany {

// Where a tool is in a frame and how it is held: frame pixels, y up.
struct ToolPose {
    Point p;           // the tool's hot spot
    double angle = 0;  // radians, counter-clockwise
    double scale = 1;  // 1 = sprite size
    double alpha = 1;  // opacity 0…1

    friend bool operator==(const ToolPose&, const ToolPose&) = default;
};

}  // namespace verdany
