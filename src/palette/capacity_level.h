#pragma once

#include <span>

#include "pots/pot_kind.h"

namespace verdany {

// The capacity rating a pot card shows, in half steps from 0.5 (the smallest pot of `catalogue`) to 4
// (the largest) on a logarithmic scale; 4 for every pot when all hold the same. Of two pots of one width
// in different materials that would show the same level, the one that holds more shows half a step
// more, so the two cards never look alike; when both would show 4, the smaller shows 3.5.
double capacityLevel(const PotKind& kind, std::span<const PotKind> catalogue);

}  // namespace verdany
