/*
 * Builds a grid of shade from leafy points and reads it back smoothly. The constructor turns the
 * points into cell indices, sizes the grid around them with spare cells, then adds a widening,
 * weakening square per layer below each point. `at` blends the eight stored values around a
 * position, using the same origin and cell size that the constructor set.
 */
#include "render/shade_volume.h"

#include <algorithm>
#include <cmath>

#include "core/cell_index.h"

namespace verdany {

namespace {

// Cells per axis kept when a grid would exceed `ShadeVolume::maxCells`; 128^3 stays below it.
constexpr int64_t kCutSide = 128;

// An empty list gives {0, 0}, because the iterators from `minmax_element` must not be dereferenced
// then.
std::pair<int64_t, int64_t> lowHigh(const std::vector<int64_t>& cells) {
    if (cells.empty()) return {0, 0};
    const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
    return {*lo, *hi};
}

}  // namespace

ShadeVolume::ShadeVolume(double cell, const std::vector<Vec3>& points, double a, double b, int64_t depth) {
    this->cell = std::isfinite(cell) && cell > 0 ? cell : 1;
    const PointCells cells = cellsOf(points, this->cell);
    const auto [xLo, xHi] = lowHigh(cells.x);
    const auto [yLo, yHi] = lowHigh(cells.y);
    const auto [zLo, zHi] = lowHigh(cells.z);
    depth = std::clamp<int64_t>(depth, 0, kCutSide);
    // The margin holds the widest square plus spare cells for interpolation. With depth 3 and
    // points in x cells 4 to 6, m is 5, x0 is -1 and nx is 13; upward, one spare layer is enough
    // because shade only falls.
    const int64_t m = depth + 2;
    x0 = xLo - m;
    y0 = yLo - m;
    z0 = zLo - m;
    nx = xHi - xLo + 2 * m + 1;
    ny = yHi - yLo + m + 2;
    nz = zHi - zLo + 2 * m + 1;
    // Origin and sizes are read again below only after this call, since a grid above `maxCells` is
    // cut to a shorter stretch.
    fill(maxCells, kCutSide, cells);

    const float weaker = static_cast<float>(1 / b);
    for (size_t p = 0; p < cells.x.size(); ++p) {
        const int64_t ci = cells.x[p] - x0;
        const int64_t cj = cells.y[p] - y0;
        const int64_t ck = cells.z[p] - z0;
        auto amount = static_cast<float>(a);
        // With a = 1 and b = 2 the layers get 1, 0.5 and 0.25 over squares 1, 3 and 5 cells wide.
        // A layer above the grid is skipped but still weakens the amount, so the layers inside get
        // their right share.
        for (int64_t l = 0; l <= depth && cj - l >= 0; ++l) {
            const int64_t j = cj - l;
            if (j < ny) {
                const int64_t i1 = std::max<int64_t>(0, ci - l), i2 = std::min(nx - 1, ci + l);
                const int64_t k1 = std::max<int64_t>(0, ck - l), k2 = std::min(nz - 1, ck + l);
                for (int64_t k = k1; k <= k2; ++k) {
                    float* row = v.data() + (nx * (j + ny * k));
                    for (int64_t i = i1; i <= i2; ++i) row[i] += amount;
                }
            }
            amount *= weaker;
        }
    }
}

double ShadeVolume::at(const Vec3& p) const {
    if (v.empty() || !p.isFinite()) return 0;
    // Values belong to cell centres, hence the half cell. With cell 2 and x0 = 0, x = 5.5 gives
    // 2.25: three quarters of cell 2 and one quarter of cell 3.
    const auto fx = static_cast<float>(p.x / cell - 0.5 - double(x0));
    const auto fy = static_cast<float>(p.y / cell - 0.5 - double(y0));
    const auto fz = static_cast<float>(p.z / cell - 0.5 - double(z0));
    const int64_t i = floorCell(fx), j = floorCell(fy), k = floorCell(fz);
    const float tx = fx - float(i), ty = fy - float(j), tz = fz - float(k);
    auto value = [&](int64_t a, int64_t b, int64_t c) {
        if (a < 0 || b < 0 || c < 0 || a >= nx || b >= ny || c >= nz) return 0.0f;
        return v[static_cast<size_t>(a + nx * (b + ny * c))];
    };
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float c00 = lerp(value(i, j, k), value(i + 1, j, k), tx);
    const float c10 = lerp(value(i, j + 1, k), value(i + 1, j + 1, k), tx);
    const float c01 = lerp(value(i, j, k + 1), value(i + 1, j, k + 1), tx);
    const float c11 = lerp(value(i, j + 1, k + 1), value(i + 1, j + 1, k + 1), tx);
    return lerp(lerp(c00, c10, ty), lerp(c01, c11, ty), tz);
}

}  // namespace verdany
