#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>

#include "core/point.h"
#include "core/rect.h"
#include "render/cut_piece.h"
#include "timelapse/found_cut.h"

namespace verdany {

class GrowthModel;
class LightField;
class Plant3DRenderer;
class TreeRenderer;

// A cut piece falling in a film: its picture over `box` (desktop points), turning about the cut point
// along its track of 60 steps a second from frame `start` on.
struct FallingPiece {
    QImage image;
    Rect box;
    Point pivot;
    FallTrack track;
    int64_t start = 0;

    // Two seconds after its fall ended, the piece has faded and is gone.
    bool finished(int64_t written, int64_t fps) const {
        return double(track.positions.size()) / 60 + 2 < double(written - start) / double(fps);
    }
};

// The whole-point rectangle around a piece's drawn bounds, grown by 2 points on every side.
Rect pieceBox(const Rect& bounds);

// What a piece's fall is computed from: the end of every internode of `root`'s subtree in `piece`
// relative to `pivot`, then (0, 0), and the centre of mass of the internodes (each weighed by width ×
// length + 0.01) relative to `pivot`.
struct PieceShape {
    std::vector<Point> points;
    Point centroid;
};
PieceShape pieceShape(const GrowthModel& piece, int64_t root, Point pivot);

// The most pixels a piece's picture may have; a larger piece is drawn at a lower resolution.
inline constexpr double maxPiecePixels = 24'000'000;

// The resolution of a piece's picture over `box`: the film's `scale`, lowered so that the picture keeps
// within `maxPiecePixels`.
double piecePixelsPerPoint(const Rect& box, double scale);

// Where a piece falls from and to: the film's frame scale, the ground under the pot, the first frame.
struct PieceFall {
    double scale = 1;
    double ground = 0;
    int64_t start = 0;
};

// The piece of `cut` from a flat plant `before`, shaded in `light` (shaded for `before`). None when it
// covers nothing or the renderer makes no picture.
std::optional<FallingPiece> flatFallingPiece(const GrowthModel& before, const FoundCut& cut,
                                             const LightField& light, const TreeRenderer& renderer,
                                             const PieceFall& fall);

// The piece of `cut` from a solid plant `before` seen at `yaw`, drawn by the pieces' renderer.
std::optional<FallingPiece> solidFallingPiece(const GrowthModel& before, const FoundCut& cut,
                                              const LightField& light, Plant3DRenderer& renderer, double yaw,
                                              const PieceFall& fall);

// A copy of `model` without the piece of `cut`: its nodes removed and, when a stub was left, the cut
// node shortened to the stub's end with no tip, buds or leaves.
GrowthModel solidWithout(const GrowthModel& model, const FoundCut& cut);

}  // namespace verdany
