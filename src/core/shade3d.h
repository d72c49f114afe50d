#pragma once

#include <cstdint>
#include <vector>

#include "core/shade_grid.h"
#include "core/vec3.h"

namespace verdany {

// The shade of a solid plant's own leaves in 3D: a voxel grid over the plant, rebuilt every growth
// step.
class Shade3D : public ShadeGrid {
public:
    // Most cells in the grid. A real crown needs far fewer; a model with a node astray must not
    // allocate a grid spanning the distance, so wider extents are cut (see the constructor).
    static constexpr int64_t maxCells = int64_t{1} << 24;

    // A zero grid over the cells of `points` with `margin` cells more below and on the four sides
    // (none above the highest point, since shade falls downward).
    Shade3D(double cell, const std::vector<Vec3>& points, int64_t margin);

    // Adds a cone of shade under `p`: `amount` into its cell, then layer by layer downward a square
    // one cell wider on each side and `divisor` times weaker, `depth` layers deep, each layer
    // shifted by (leanX, leanZ) cells per layer.
    void cast(const Vec3& p, double amount, double divisor, int64_t depth, double leanX, double leanZ);

    // The shade in the cell of `p`; 0 outside the grid.
    double at(const Vec3& p) const;
};

}  // namespace verdany
