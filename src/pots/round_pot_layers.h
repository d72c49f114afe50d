#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRectF>

#include "pots/broken_round.h"
#include "pots/pot_grid.h"
#include "pots/pot_image.h"
#include "pots/pot_kind.h"
#include "pots/pot_pixels.h"
#include "pots/pot_skin.h"
#include "pots/root3d.h"

namespace verdany {

// The broken-off piece of a turning pot, lying on the ground beside it.
struct RoundPotPiece {
    QImage image;
    QRectF rect;       // where its picture lies in pot space at yaw 0
    double angle = 0;  // its angle about the axis, radians
    double dist = 0;   // its distance from the axis, points
};

// A heap of spilled soil on the ground, centred at `x` at yaw 0.
struct RoundPotSpill {
    double x = 0;
    double width = 0;
    double height = 0;
};

// Everything a turning pot is drawn from that does not depend on the yaw: the output raster, the flat
// front drawing that stays towards the viewer, the skins that turn, the roots, the piece and the spills.
// A layer whose pixels could not be had is absent and its drawing skipped.
struct RoundPotLayers {
    PotGrid grid;   // of the output image: `potArea` at base (0, 0)
    double C = 0;   // circumference
    double Rs = 0;  // the radius that maps arc length to angle
    std::unique_ptr<PotPixels> out;
    std::unique_ptr<PotPixels> front;      // shading and rim, without grain or ribs
    std::unique_ptr<PotPixels> ballFront;  // the root ball's soil, bare or broken with its ball inside
    std::unique_ptr<PotSkin> skin;         // grain or ribs, cracks, broken edges
    std::unique_ptr<PotSkin> holes;        // opaque where the wall has a hole
    std::unique_ptr<PotSkin> ballSkin;     // the root ball's crumbs and roots
    std::vector<Root3D> roots;
    QPointF shadowOffset;  // of the roots' shadow on the pot
    std::optional<RoundPotPiece> piece;
    std::vector<RoundPotSpill> spills;
    int64_t spillSeed = 0;  // restarts the spills' stream at every image
    std::optional<BrokenRound> brokenRound;
};

// The number of grain dots on the skin of a terracotta pot of `kind` in the chosen look; 0 for plastic.
int grainDots(const PotKind& kind);

// Builds every layer of a turning pot of `kind` showing `picture` at `scale` pixels per point. Every
// random value comes from streams of the seed and the kind's width, so equal inputs give equal layers.
RoundPotLayers roundPotLayers(const PotKind& kind, const PotPicture& picture, double scale);

}  // namespace verdany
