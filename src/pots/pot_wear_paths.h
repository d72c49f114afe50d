#pragma once

#include <cstdint>

#include "core/point.h"
#include "pots/pot_kind.h"
#include "pots/pot_wear.h"

namespace verdany {

// The cracks, chips and roots of a pot of `kind` standing on `base` at wear `stage`, drawn from a
// `WearRNG` of the seed and the kind's width. The same inputs give the same wear on every call and
// thread; a higher stage grows and adds to what a lower one showed, except that once a crack first
// draws its branch every later crack and root takes other values (stored plants and their time-lapses
// rely on this stream as it is). The empty wear for a stage of 0 or less.
PotWear potWearPaths(const PotKind& kind, Point base, double stage, int64_t seed);

}  // namespace verdany
