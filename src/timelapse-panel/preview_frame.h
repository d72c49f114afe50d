#pragma once

#include <QImage>

#include "core/point.h"
#include "timelapse/time_lapse_options.h"

namespace verdany {

// The scale of the full frame at which a preview is drawn: the pixels of a view of `bounds` points at
// `backingScale` pixels a point, over the frame's pixels on each side; the smaller of the two, never
// above 1, so that a frame is drawn at the size it is shown and never larger than a film's.
double previewScale(double backingScale, Size bounds, TimeLapseOptions::Format format);

// A frame as the preview shows it. With a backdrop the frame as it is; without one (a transparent film)
// the frame over a checkerboard that shows where it is clear: white, with grey (0.85) cells of a fortieth
// of the longer side wherever column and row, counted from the bottom-left corner, add up to an even
// number.
QImage previewPicture(const QImage& frame, bool transparent);

}  // namespace verdany
