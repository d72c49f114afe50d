#pragma once

#include <cstdint>
#include <vector>

#include "core/shade_grid.h"
#include "core/vec3.h"

namespace verdany {

// The coarse shade of a plant's own leafy points for its 3D mesh: every point casts shade straight down
// in a square that widens by one cell and weakens by a factor b per layer.
struct ShadeVolume : ShadeGrid {
    // The most cells a volume holds. A real plant needs far fewer; a node astray must not make the grid
    // span the distance, so a wider grid keeps the stretch around the median point of each axis.
    static constexpr int64_t maxCells = int64_t{1} << 22;

    // The volume of `points` with cells of `cell` points, each point casting `a` into its own cell and
    // `depth` layers below it; without points a small zero grid around cell 0.
    ShadeVolume(double cell, const std::vector<Vec3>& points, double a, double b, int64_t depth);

    // The shade at `p`, interpolated between the eight nearest cell centres; cells outside count 0.
    double at(const Vec3& p) const;
};

}  // namespace verdany
