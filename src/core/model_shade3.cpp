/*
 * Works out how a plant shades itself in space, on a grid of cells laid around its leafy nodes and
 * tips. makeShade3 gathers those points, builds a grid that fits them and casts a widening shadow
 * downwards from each. exposure3 then looks up the sum at a point and hands it to the light field
 * as the plant's own share. A grid that could not be built stays without cells, and both casting
 * and lookup then do nothing.
 */
#include <algorithm>
#include <cmath>

#include "core/cell_index.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/shade3d.h"

namespace verdany {

namespace {

// Cells per side of a grid that would exceed `Shade3D::maxCells`: 256^3 is exactly the limit.
constexpr int64_t kCutSide = 256;

}  // namespace

Shade3D::Shade3D(double cell, const std::vector<Vec3>& points, int64_t margin) {
    this->cell = cell;
    if (!(std::isfinite(cell) && cell > 0)) return;
    const PointCells cells = cellsOf(points, cell);
    if (cells.x.empty()) return;
    margin = std::clamp<int64_t>(margin, 0, kCutSide);
    const auto [xLo, xHi] = std::minmax_element(cells.x.begin(), cells.x.end());
    const auto [yLo, yHi] = std::minmax_element(cells.y.begin(), cells.y.end());
    const auto [zLo, zHi] = std::minmax_element(cells.z.begin(), cells.z.end());
    // The origin is set before the size that uses it: cells 3 to 7 with a margin of 2 give x0 = 1
    // and nx = 9. Height gets its margin only below, since shadows fall downwards.
    x0 = *xLo - margin, nx = *xHi + margin - x0 + 1;
    y0 = *yLo - margin, ny = *yHi - y0 + 1;
    z0 = *zLo - margin, nz = *zHi + margin - z0 + 1;
    fill(maxCells, kCutSide, cells);
}

void Shade3D::cast(const Vec3& p, double amount, double divisor, int64_t depth, double leanX, double leanZ) {
    if (v.empty() || !p.isFinite()) return;
    const int64_t i = floorCell(p.x / cell) - x0;
    const int64_t j = floorCell(p.y / cell) - y0;
    const int64_t k = floorCell(p.z / cell) - z0;
    if (depth < 0 || j < 0 || j - depth >= ny) return;
    const double step = 1 / divisor;
    // Layer m is a square of 2m + 1 cells a side, moved sideways by the lean times m. An amount of
    // 8 with a divisor of 2 adds 8, 4 and 2 on the way down, the point's own cell included.
    for (int64_t m = 0; m <= depth && j - m >= 0; ++m) {
        const int64_t layer = j - m;
        if (layer < ny) {
            const int64_t ci = i + static_cast<int64_t>(std::round(leanX * static_cast<double>(m)));
            const int64_t ck = k + static_cast<int64_t>(std::round(leanZ * static_cast<double>(m)));
            const int64_t i1 = std::max<int64_t>(ci - m, 0), i2 = std::min<int64_t>(ci + m, nx - 1);
            const int64_t k1 = std::max<int64_t>(ck - m, 0), k2 = std::min<int64_t>(ck + m, nz - 1);
            const auto add = static_cast<float>(amount);
            for (int64_t kk = k1; kk <= k2; ++kk) {
                float* line = v.data() + nx * (layer + ny * kk);
                for (int64_t ii = i1; ii <= i2; ++ii) line[ii] += add;
            }
        }
        // The amount also fades across layers above the grid, so a shadow that enters from there
        // arrives weakened.
        amount *= step;
    }
}

double Shade3D::at(const Vec3& p) const {
    if (v.empty() || !p.isFinite()) return 0;
    const int64_t i = floorCell(p.x / cell) - x0;
    const int64_t j = floorCell(p.y / cell) - y0;
    const int64_t k = floorCell(p.z / cell) - z0;
    if (i < 0 || i >= nx || j < 0 || j >= ny || k < 0 || k >= nz) return 0;
    // The index must match the layout used in cast: x runs fastest, then height, then depth.
    return v[static_cast<size_t>(i + nx * (j + ny * k))];
}

std::shared_ptr<Shade3D> GrowthModel::makeShade3(int64_t cycle) const {
    std::vector<Vec3> points;
    std::vector<bool> outer;
    points.reserve(nodes.size());
    for (const Node& n : nodes) {
        // Compares with the cycle passed in, which hides the model's own. A bare node still casts
        // shade if it has a tip.
        if (n.removed || (n.leafUntil < cycle && !n.tip)) continue;
        points.push_back(n.p3());
        outer.push_back(n.outer.value_or(false));
    }
    const double cell = stepLight ? stepLight->cell : 8 * scale;
    auto shade = std::make_shared<Shade3D>(cell, points, species.shadowDepth + 2);

    const double a = solidShade.load(std::memory_order_relaxed) * species.solidShadeScale * species.shadowA;
    const double outerShade = species.outerLeaves ? species.outerLeaves->shade : 1.0;
    const double cosV = std::cos(viewAngle);
    const double sinV = std::sin(viewAngle);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3& p = points[i];
        double leanX = 0, leanZ = 0;
        if (sun) {
            // A point 80 to the right of the sun and 160 below it leans by 0.5, one cell in two
            // layers. The floor of 40 avoids a zero or negative height when the sun is level with
            // the point or lower.
            double lean = std::clamp((screen(p).x - sun->x) / std::max(sun->y - p.y, 40.0), -1.5, 1.5);
            if (!std::isfinite(lean)) lean = 0;
            leanX = cosV * lean;
            leanZ = -sinV * lean;
        }
        shade->cast(p, outer[i] ? a * outerShade : a, species.shadowB, species.shadowDepth, leanX, leanZ);
    }
    return shade;
}

double GrowthModel::exposure3(const Vec3& p, double a) const {
    if (!stepLight) return 0;
    const double own = shade3 ? shade3->at(p) : 0.0;
    // These are the same two factors that makeShade3 puts into each cast, so a change to one place
    // has to be made in both.
    const double scaled = a * solidShade.load(std::memory_order_relaxed) * species.solidShadeScale;
    return stepLight->exposure(screen(p), scaled, own);
}

}  // namespace verdany
