/*
 * Turns a plant's points into cell indices and lays out the zeroed storage of a shade grid. The
 * origin and counts must be set before fill, which may trim them and only then sizes the cells, so
 * an index worked out earlier may no longer fit.
 */
#include "core/shade_grid.h"

#include <algorithm>

#include "core/cell_index.h"

namespace verdany {
namespace {

struct Span {
    int64_t origin = 0;
    int64_t count = 0;
};

// At most `side` of the `count` cells from `origin`: the stretch around the median of `cells`, or the
// first ones when there are none.
Span keptSpan(int64_t origin, int64_t count, std::vector<int64_t> cells, int64_t side) {
    if (count <= side) return {origin, count};
    if (cells.empty()) return {origin, side};
    auto middle = cells.begin() + static_cast<std::ptrdiff_t>(cells.size() / 2);
    std::nth_element(cells.begin(), middle, cells.end());
    // The stretch slides back inside the grid: with origin 0, count 100, side 20 and median 95, it
    // starts at 80, not 85.
    return {std::clamp(*middle - side / 2, origin, origin + count - side), side};
}

}  // namespace

ShadeGrid::PointCells ShadeGrid::cellsOf(const std::vector<Vec3>& points, double cell) {
    PointCells cells;
    cells.x.reserve(points.size());
    cells.y.reserve(points.size());
    cells.z.reserve(points.size());
    for (const Vec3& p : points) {
        if (!p.isFinite()) continue;
        cells.x.push_back(floorCell(p.x / cell));
        cells.y.push_back(floorCell(p.y / cell));
        cells.z.push_back(floorCell(p.z / cell));
    }
    return cells;
}

void ShadeGrid::fill(int64_t maxCells, int64_t side, const PointCells& cells) {
    // Multiplied as doubles, since the integer product of huge extents could overflow. The trimmed
    // grid keeps the limit only if side cubed does.
    if (static_cast<double>(nx) * static_cast<double>(ny) * static_cast<double>(nz) >
        static_cast<double>(maxCells)) {
        const Span sx = keptSpan(x0, nx, cells.x, side);
        const Span sy = keptSpan(y0, ny, cells.y, side);
        const Span sz = keptSpan(z0, nz, cells.z, side);
        x0 = sx.origin, nx = sx.count;
        y0 = sy.origin, ny = sy.count;
        z0 = sz.origin, nz = sz.count;
    }
    v.assign(static_cast<size_t>(nx * ny * nz), 0.0f);
}

}  // namespace verdany
