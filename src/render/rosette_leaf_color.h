#pragma once

#include <cstdint>

#include "core/look.h"
#include "core/rosette.h"

namespace verdany {

// The colour of a rosette leaf by its age at `cycle`: from the look's young green to its leaf green while
// it grows, yellowing in the last 6 % of the life that ends at `leafUntil`, from yellow to brown once dead.
RGB rosetteLeafColor(const YuccaLeaf& leaf, int64_t leafUntil, int64_t cycle, const Rosette& rosette,
                     const Look& look);

}  // namespace verdany
