#pragma once

#include <cstdint>

#include "pots/broken_pot.h"
#include "pots/polyline.h"
#include "pots/pot_kind.h"
#include "pots/root3d.h"
#include "pots/wear_rng.h"

namespace verdany {

// The shape of a broken turning pot on its unrolled surface (points are skin coordinates: x the arc
// length s, y the height): two break lines that cut it into two pieces leaning apart, and the break
// around the side where the piece on the ground came off. Made from the flat pot's broken shape of
// the same stream, so that flat and turned pictures of one pot break alike.
struct BrokenRound {
    BrokenShapeD d;   // the flat broken shape it is made from
    double Rs = 0;    // radius, W / 2
    double C = 0;     // circumference, 2 pi Rs
    double yBot = 0;  // -H
    Polyline split;   // the front break line, from above the rim down past the bottom, y descending
    Polyline back;    // the second break line, half a turn around, y descending
    Polyline edge;    // the break across the pot and on around its side
    Polyline rise;    // from the end of `edge` up over the rim

    // Draws from `rng` after the flat shape's own values, which it takes first.
    BrokenRound(const PotKind& kind, int64_t seed, WearRNG& rng);

    // The s of a polyline of descending y at height `y`: its first point's above it, its last point's
    // below it, the interpolation between them. 0 for an empty polyline.
    static double at(const Polyline& line, double y);

    // Whether the skin point (s, y) lies on the first piece: the arc from `split` to `back` in the
    // direction of growing s belongs to it when the pot breaks open to the right.
    bool onFirst(double s, double y) const;

    // How far sideways a point of a piece at height `y` is seen moved when the pot is turned by `yaw`.
    double shift(bool first, double y, double yaw) const;

    // The root moved with the piece on which its first point lies; unchanged when it has no points.
    Root3D leaned(Root3D root) const;

private:
    // The direction in which a piece leans, and how far at height `y`.
    double direction(bool first) const;
    double lean(bool first, double y) const;
};

}  // namespace verdany
