#pragma once

#include <optional>

#include <QColor>
#include <QPainterPath>
#include <QPointF>

#include "core/point.h"
#include "pots/pot_colors.h"
#include "pots/pot_kind.h"
#include "pots/pot_wear.h"

namespace verdany {

class BitmapContext;

// What shows through the chips of a worn rim.
struct WearDrawing {
    // The colour the chips are filled with; none cuts them out of the picture.
    std::optional<QColor> hole;
    // The trunk's width where it stands in the rim, seen through the chips; 0 shows none.
    double trunk = 0;
    QColor trunkColor = defaultTrunkColor();
};

// Draws `wear` over a pot already drawn at the same base point: the cracks with their lips and cores
// inside the outline, the chips, and in a layer of their own the roots with their shadow on the pot,
// their highlights, the shade where they leave a crack and the cuts where they dive behind the rim
// (which clear only the roots). Leaves the graphics state as it found it.
void drawPotWear(BitmapContext& ctx, const PotKind& kind, Point base, const PotWear& wear,
                 const WearDrawing& how = {});

// The cracks of a kind in its colours, unclipped, in the current graphics state: the lips moved by
// `lipOffset`, the crack bodies and their cores. For a pot surface drawn some other way than `drawPot`.
void fillCracks(BitmapContext& ctx, const PotKind& kind, const QPainterPath& cracks,
                const QPainterPath& cores, const QPainterPath& lips, QPointF lipOffset);

}  // namespace verdany
