#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include <QImage>

#include "core/rect.h"

namespace verdany {

class RandomSource;
class TreeRenderer;
struct DrawState;
struct LeafData;

// One rendered leaf or petal, ready to fall: its picture, where the picture lies in desktop points, the
// picture's pixels per point, the leaf's angle on the plant (0 for a petal) and its size in points.
struct LeafDropData {
    QImage image;
    Rect box;
    double scale = 1;
    double angle = 0;
    double size = 0;
};

// The leaves a falling leaf is picked from, by index: those of the upper quarter of the crown (at or
// above the height three quarters up the sorted heights) whose size is at least 0.8 of the largest
// among them, or all of the upper quarter when none is that big. Empty without leaves.
std::vector<size_t> leafPool(std::span<const LeafData> leaves);

// The square around the middle of a leaf that its picture covers, on whole points.
Rect leafBox(const LeafData& leaf);

// One leaf of `drawn`, picked at random from the pool, rendered alone by `renderer` into a picture of
// its box at `pxPerPt`; none without leaves or when the rendering fails. Runs on the thread that owns
// `renderer`, with that thread's GPU context.
std::optional<LeafDropData> makeLeafDrop(const DrawState& drawn, const TreeRenderer& renderer, double pxPerPt,
                                         RandomSource& random);

}  // namespace verdany
