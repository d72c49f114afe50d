#pragma once

#include <optional>

#include "core/point.h"
#include "timelapse-panel/time_lapse_choice.h"
#include "timelapse/shift.h"

// Where the plant stands in the film's frame, moved by the user on the preview: pure functions from a
// place (none for centred at zoom 1) to the next, keeping the ranges of `choice_rules`.
namespace verdany::placement {

using Place = TimeLapseChoice::Place;

// The frame's size in points for a format text: "16:9" 1920 × 1080, "1:1" 1080 × 1080, else 1080 × 1920.
Size framePoints(const std::string& format);

// The scale at which a picture of `picture` points shows in a view of `bounds`: it fits, never enlarged.
double shownScale(Size bounds, Size picture);

// `place` moved by a drag of `delta` view points (y up) over a picture of `picture` points shown at
// `scale`; x and y kept within ±0.5 of the frame's sides, the zoom kept. None when the picture has no
// width.
std::optional<Place> moved(const std::optional<Place>& place, Shift delta, Size picture, double scale);
// `place` at `zoom`, kept within 0.4...1.5, its offset kept.
std::optional<Place> zoomed(const std::optional<Place>& place, double zoom);
// `place` back in the middle at its zoom.
std::optional<Place> centred(const std::optional<Place>& place);
// The zoom of `place`, 1 for none.
double zoomOf(const std::optional<Place>& place);

// The zoom factor of one scroll step of `delta`: a touchpad's precise deltas count 0.004 each, a wheel's
// 0.04; e raised to that. None for a step of 0.
std::optional<double> scrollFactor(double delta, bool precise);

// The fixed side turned by `degrees` from `from`, wrapped into -180...180.
double turned(double from, double degrees);

}  // namespace verdany::placement
