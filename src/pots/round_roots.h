#pragma once

#include <cstdint>
#include <vector>

#include "core/vec3.h"
#include "pots/pot_kind.h"
#include "pots/root3d.h"
#include "pots/round_wear.h"

namespace verdany {

// The roots that have broken out of a turning pot of `kind` with `wear`, as 3D polylines: roots arching
// over the rim and down the wall, roots leaving a crack sideways and down the wall, and up to three
// roots out of the base cracks spreading over the ground. `Rs` maps arc length to angle; `onlyBase`
// keeps only the ground roots (what stays beside a broken pot). Which roots show and how far each has
// grown follow the wear's progress; the same kind, wear and seed give the same roots in the same order.
std::vector<Root3D> roundRoots(const PotKind& kind, const RoundWear& wear, int64_t seed, double Rs,
                               bool onlyBase);

// The leading part of a 3D polyline up to arc length `len`; the whole line when it is shorter.
std::vector<Vec3> cut3(const std::vector<Vec3>& pts, double len);

}  // namespace verdany
