#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/point.h"

namespace verdany {

class GrowthModel;

// The growth model of the piece cut off at node list position `root` of a flat-drawn plant: everything
// outside its subtree removed, its root starting at `point` with no parent and no stub.
GrowthModel pieceModel(const GrowthModel& model, int64_t root, Point point);

// The same for a solid species, the root cut at the fraction `t` of its internode in 3D.
GrowthModel solidPiece(const GrowthModel& model, int64_t root, double t);

// The path of a falling piece, one entry per frame of 1/60 s: the pivot's place and the piece's turn about
// it (radians, counter-clockwise with y up).
struct FallTrack {
    std::vector<Point> positions;
    std::vector<double> angles;
};

// Frames of the tipping and of the settling of a fall, and the most frames of the drop between them.
inline constexpr int64_t fallTipFrames = 36;
inline constexpr int64_t fallSettleFrames = 24;
inline constexpr int64_t fallDropFrames = 1200;

// A cut piece tipping over its cut point, dropping and coming to rest 3 points above `ground`. `points` and
// `centroid` are relative to the pivot (y up), `pivot` absolute. The piece falls toward its centroid's side;
// with the centroid above the pivot `side` gives the turn (+1 counter-clockwise, falling toward -x), a
// random one without it.
FallTrack simulateFall(const std::vector<Point>& points, Point centroid, Point pivot, double ground,
                       std::optional<double> side);

}  // namespace verdany
