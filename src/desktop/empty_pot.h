#pragma once

#include <cstdint>

#include "core/point.h"
#include "pots/pot_kind.h"

namespace verdany {

// An empty pot standing on the desktop, waiting for a plant, as the index keeps it. Its window on the
// desktop belongs to `EmptyPotWindows`, its layer in gardening mode to the garden; both find it by id.
struct EmptyPot {
    int64_t id = 0;  // unique among empty pots; a new pot takes the desk's next pot id
    PotKind kind = PotKind::standard();
    Point base;        // the middle of the pot's top edge, where a plant would stand; desktop points
    Point dragOffset;  // how far gardening mode is dragging it; (0, 0) at rest
};

}  // namespace verdany
