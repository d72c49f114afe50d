#pragma once

#include <cstdint>

namespace verdany {

// `stableHash01` with `salt` added to its second term, so that draws for the same node and cycle
// in different places of the bud habit stay independent. A salt of 0 gives `stableHash01` itself.
double saltedHash01(int64_t a, int64_t b, uint64_t salt);

}  // namespace verdany
