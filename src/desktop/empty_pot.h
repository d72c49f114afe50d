#pragma once

#include <cstdint>

#include "core/point.h"
#include "pots/pot_kind.h"

namespace verdany {

// An empty pot standing on the desktop, as the index keeps it. Its window and garden layer join here
// with the empty pots on the desktop.
struct EmptyPot {
    int64_t id = 0;
    PotKind kind = PotKind::standard();
    Point base;  // desktop points
    Point dragOffset;
};

}  // namespace verdany
