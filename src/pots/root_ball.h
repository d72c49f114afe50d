#pragma once

#include <cstdint>

#include <QPainterPath>

#include "core/point.h"
#include "pots/leak_route.h"
#include "pots/pot_kind.h"
#include "pots/wear_rng.h"

namespace verdany {

class BitmapContext;

// The outline of the root ball where a pot of `kind` stands on `base`: the pot's shape shrunk by 2 pt
// at the top and 9 pt at the bottom, with rounded shoulders.
QPainterPath rootBallPath(const PotKind& kind, Point base);

// The root ball: soil shaded round, crumbs and pale roots, inside `rootBallPath`. Its draws come from a
// stream of the seed and the kind's width. Leaves the graphics state as it found it.
void drawRootBall(BitmapContext& ctx, const PotKind& kind, Point base, int64_t seed);

// A plant out of its pot: two mounds of spilled soil on the ground and the root ball in front of them.
void drawBareRootBall(BitmapContext& ctx, const PotKind& kind, Point base, int64_t seed);

// Where and how big a mound of spilled soil is: its base centred on `at`, about `height` high.
struct Spill {
    Point at;
    double width = 0;
    double height = 0;
};

// A mound of spilled soil with crumbs around it, drawn from `rng`, which it advances.
void drawSpill(BitmapContext& ctx, const Spill& spill, WearRNG& rng);

// The one route of water poured at x = `from` onto a bare root ball: across its top to the shoulder on
// the pour side, down its side and out onto the ground.
LeakRoutes bareLeakRoutes(const PotKind& kind, Point base, double from);

}  // namespace verdany
