#pragma once

#include <optional>

#include <QImage>

#include "pots/pot_image.h"
#include "pots/pot_kind.h"
#include "pots/round_pot_layers.h"

namespace verdany {

// A pot that turns with its solid plant, drawn by a small raster on the CPU: the pot is a body of
// revolution of the kind's outline, its surface (grain or ribs, cracks, chips, broken edges) a skin
// wrapped around it and its light the flat drawing's, fixed towards the viewer. Roots outside pass in
// front of and behind it. Everything that does not depend on the yaw is built once here; `image` then
// draws any yaw. Used by one thread at a time: every image reuses the same pixels.
class RoundPot {
public:
    // Builds every layer; never fails, a layer that cannot be allocated is left out.
    RoundPot(const PotKind& kind, const PotPicture& picture, double scale);

    RoundPot(const RoundPot&) = delete;
    RoundPot& operator=(const RoundPot&) = delete;

    // The pot turned by `yaw` radians, covering `potArea` at base (0, 0) at `scale` pixels per point
    // (its device pixel ratio); none when the output layer could not be allocated.
    std::optional<QImage> image(double yaw);

    const PotKind& kind() const { return kind_; }
    const PotPicture& picture() const { return picture_; }
    double scale() const { return scale_; }
    const RoundPotLayers& layers() const { return layers_; }

    // The trunk seen through holes in the wall, points: the one input that may change afterwards.
    void setTrunk(double trunk) { picture_.trunk = trunk; }

private:
    void drawRoot(const Root3D& root, double cy, double sy, bool front);
    void drawPiece(double yaw, bool front);
    void body(double yaw);

    PotKind kind_;
    PotPicture picture_;
    double scale_ = 1;
    RoundPotLayers layers_;
};

}  // namespace verdany
