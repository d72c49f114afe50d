#pragma once

#include <optional>

#include "core/point.h"
#include "core/rect.h"
#include "timelapse/shift.h"
#include "timelapse/time_lapse_options.h"
#include "timelapse/time_lapse_plan.h"

namespace verdany {

// Where the plant stands in a film's frames: the part of the composed desktop each frame shows and the
// scale from desktop points to frame pixels.
struct Framing {
    std::optional<Point> base;  // where the plant is held still on the composed desktop, if it is
    Rect view;                  // the desktop part a frame shows, in points
    Rect fitted;       // the content box with its margin at the frame's aspect, before zoom and offset
    double scale = 1;  // frame pixels per desktop point
    Size screen;       // the composed desktop
    Shift shift;       // added to every stored position to put the plant at `base`
};

// The framing of a film of `plan`: the plan's box (or, for a solid plant, the reach seen from the
// camera's side), the plant held still when asked with at least 100 points of desktop to its left and
// below, the margin, the frame's aspect, then zoom and offset.
Framing framing(const TimeLapseOptions& options, const TimeLapsePlan& plan);

}  // namespace verdany
