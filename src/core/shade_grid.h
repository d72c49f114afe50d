#pragma once

#include <cstdint>
#include <vector>

#include "core/vec3.h"

namespace verdany {

// A 3D grid of shade over a plant's points, in cubes of `cell` points: what the growth's own shade
// (`Shade3D`) and the 3D mesh's coarse shade (`ShadeVolume`) share. Cell (i, j, k), counted from the
// grid's first cell (x0, y0, z0), is at i + nx (j + ny k).
struct ShadeGrid {
    double cell = 1;
    int64_t x0 = 0;
    int64_t y0 = 0;
    int64_t z0 = 0;
    int64_t nx = 0;
    int64_t ny = 0;
    int64_t nz = 0;
    std::vector<float> v;

protected:
    // The cells of the finite points, one list per axis in the points' order.
    struct PointCells {
        std::vector<int64_t> x, y, z;
    };
    static PointCells cellsOf(const std::vector<Vec3>& points, double cell);

    // Zeroes every cell of the grid as it is laid out, once it holds at most `maxCells`: a larger grid
    // keeps `side` cells of each longer axis, around the median of the points' cells on it, so that a
    // few points astray cannot move the grid away from the crown.
    void fill(int64_t maxCells, int64_t side, const PointCells& cells);
};

}  // namespace verdany
