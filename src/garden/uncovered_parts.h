#pragma once

#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

class QImage;

namespace verdany {

// The parts of a picture of `size` pixels that a picture kept from before, placed at `kept` in it,
// leaves to be drawn: bands across the whole width above and below what is kept, and beside it within
// its rows. None when what is kept covers it all, the whole picture when nothing of it is kept. A pan
// draws only these, so that a swipe costs what it uncovers rather than the whole window.
std::vector<QRect> uncoveredParts(QSize size, QRect kept);

// Copies the pixels of `from` into `into` with its top left corner at `at`, as far as they overlap;
// both pictures are 32 bits a pixel.
void copyPixels(const QImage& from, QImage& into, QPoint at);

}  // namespace verdany
