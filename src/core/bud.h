#pragma once

#include <cstdint>
#include <optional>

#include "core/vec3.h"

namespace verdany {

// A bud on an internode: the terminal bud or one of its lateral buds.
struct Bud {
    double angle = 0;               // direction (radians) of the shoot it would grow
    int64_t born = 0;               // cycle in which it was made
    std::optional<bool> dead;       // true once dried
    double light = 0;               // light exposure in the latest growth step
    double optimal = 0;             // kept in the stored form; always 0
    double vigor = 0;               // vigour allotted in the latest growth step
    std::optional<Vec3> heading;    // 3D direction of solid species
    std::optional<bool> woken;      // woken from dormancy
    std::optional<int64_t> serial;  // leaves a rosette apex has made
    std::optional<double> force;    // rosette force; absent means 1

    bool isDead() const { return dead.value_or(false); }

    // Its 3D direction; a bud without one points along `angle` in the plane.
    Vec3 heading3() const { return heading ? *heading : Vec3::fromAngle(angle); }

    friend bool operator==(const Bud&, const Bud&) = default;
};

}  // namespace verdany
