#pragma once

#include <cstdint>
#include <string>

#include <QTransform>

#include "core/point.h"
#include "pots/leak_route.h"
#include "pots/pot_kind.h"
#include "pots/wear_rng.h"

namespace verdany {

class BitmapContext;

// The name of the broken shape every caller draws.
inline constexpr const char* brokenVariant = "D";

// How a pot of one kind, base point and seed breaks: a main crack from above the rim to below the
// foot and a cross crack from it out through the wall on `side`. Together they cut the pot into the
// standing part, the upper shard above the cross crack and the lower shard below it.
struct BrokenShapeD {
    double x0 = 0;    // x where the main crack starts, 6 pt above the base point
    double x1 = 0;    // x where it ends, 4 pt below the pot's bottom
    Polyline line;    // the main crack: 10 jagged points from (x0, y + 6) to (x1, y - h - 4)
    double a = 0;     // tilt of the broken pieces, radians
    double side = 1;  // +1: the pot breaks open to the right (an even seed); -1 to the left
    int m = 0;        // index of the point of `line` where the cross crack branches off
    Polyline cross;   // 9 jagged points from line[m] out through the wall, then a far point
};

// The broken shape, drawn from `rng`, which it advances.
BrokenShapeD brokenShapeD(const PotKind& kind, Point base, int64_t seed, WearRNG& rng);

// A jagged line of `steps` + 1 points from `a` to `b`: every inner point moved off the straight line
// by up to `amount`, one draw each, the end points exactly `a` and `b`.
Polyline jagged(QPointF a, QPointF b, int steps, double amount, WearRNG& rng);

// Where one piece of a pot, given by its polygon, is laid down on the ground.
struct Lying {
    double angle = 0;   // turn of the piece, radians
    double x = 0;       // the centre of the laid piece
    double ground = 0;  // the level its lowest point rests on
};

// The transform that lays a piece on the ground: its points kept inside the pot's silhouette, turned
// about their mean, centred on `x` and resting on `ground`.
QTransform lying(const Polyline& pts, const Lying& where, const PotKind& kind, Point base);

// How a broken pot is drawn.
struct BrokenDrawing {
    std::string variant = brokenVariant;  // only the shape "D" exists; any name draws it
    int64_t seed = 1;
    bool rootBall = true;  // the root ball and a spill of soil first, else the three pieces alone
};

// The broken pot: the standing part leaning away from the break, the lower shard tipping outward and
// the upper shard lying on the ground beside them, each drawn as the pot is with its fresh break edges.
// Leaves the graphics state as it found it.
void drawBrokenPot(BitmapContext& ctx, const PotKind& kind, Point base, const BrokenDrawing& how = {});

// The three routes of water poured at x = `from` into the broken pot of that kind, base and seed:
// through the main crack, over the broken side, and a drip through the front that runs hidden inside
// the pot down to its hole. They follow the cracks that `drawBrokenPot` draws for the same arguments.
LeakRoutes brokenLeakRoutes(const PotKind& kind, Point base, int64_t seed, double from);

}  // namespace verdany
