#pragma once

#include <cstdint>
#include <optional>

#include <QImage>

#include "core/point.h"
#include "core/rect.h"
#include "pots/pot_kind.h"

namespace verdany {

class BitmapContext;

// The rectangle a pot of `kind` on `base` may cover with its wear: room for roots and spilled soil
// beside it and 22 pt above the base point for roots arching over the rim.
Rect potArea(const PotKind& kind, Point base);

// What one picture of a pot shows.
struct PotPicture {
    double stage = 0;  // wear stage, 0 (sound) to 1; see `potWearStage`
    double trunk = 0;  // the trunk's width seen through the rim's chips, points
    int64_t seed = 1;  // the plant's number, or 1 for a pot on its own
    bool broken = false;
    bool bare = false;  // out of its pot: the root ball alone
    // A broken pot with its root ball and the roots on the ground; off, the shards alone.
    bool ballInside = true;
};

// Draws the pot picture with its base point on `base`: the bare root ball, the broken pot, or the
// whole pot with the wear of its stage. Leaves the graphics state as it found it.
void drawPotPicture(BitmapContext& ctx, const PotKind& kind, Point base, const PotPicture& picture);

// The pot picture as a premultiplied sRGB image of `potArea` at `scale` pixels per point, the base
// point (-minX, -minY) points from its lower left corner; its device pixel ratio is `scale`. None when
// no bitmap can be made.
std::optional<QImage> potImage(const PotKind& kind, const PotPicture& picture, double scale);

}  // namespace verdany
