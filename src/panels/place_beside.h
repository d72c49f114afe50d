#pragma once

#include "core/point.h"
#include "core/rect.h"

namespace verdany {

// Where a panel of `size` stands beside the palette's frame, in desktop points (y up): 6 points to its
// left with its bottom at `y`, or 6 points to its right when the left leaves less than 8 points to the
// visible frame's edge; kept 8 points inside the visible frame vertically, and one taller than the frame
// keeps its top inside.
Rect placeBeside(const Rect& palette, Size size, double y, const Rect& visible);

}  // namespace verdany
