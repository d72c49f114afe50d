#pragma once

#include <cstdint>

#include "core/point.h"
#include "pots/pot_kind.h"
#include "pots/pot_style.h"

namespace verdany {

class BitmapContext;

// How a whole pot is drawn. The seed starts the stream of its rings and grain (with the kind's width),
// so equal options give equal pixels; the shelf draws seed 1, a plant's pot the plant's number.
struct PotDrawing {
    PotStyle style = PotStyle::chosen();  // terracotta only; plastic kinds use `PlasticStyle::chosen`
    int64_t seed = 1;
    // Off leaves out the terracotta grain and the plastic foot ribs, for a pot whose turning skin
    // carries them instead.
    bool details = true;
};

// Draws a sound pot of `kind` standing on `base` (the top centre on the soil line, y up) into `ctx`:
// terracotta with a shaded body, turning rings, a rim with its shadows and grain, or black plastic in
// `PlasticStyle::chosen`. Draws nothing outside the kind's outline and leaves the graphics state as it
// found it.
void drawPot(BitmapContext& ctx, const PotKind& kind, Point base, const PotDrawing& how = {});

// How a plastic pot is drawn.
struct PlasticDrawing {
    PlasticStyle style = PlasticStyle::chosen();
    int64_t seed = 1;  // its grain, when the style has any
    bool ribs = true;  // the ribs at the foot
};

// A black plastic pot: side shading, sheen bands, a step line, foot ribs and a rolled lip, which alone
// overhangs the outline's top edge. Leaves the graphics state as it found it.
void drawPlasticPot(BitmapContext& ctx, const PotKind& kind, Point base, const PlasticDrawing& how = {});

}  // namespace verdany
