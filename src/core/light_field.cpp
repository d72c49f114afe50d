/*
 * Keeps the light of a plant window in layers of equal size and combines them per cell: shadow is
 * subtracted from full light, then ambient light and room multiply the rest. The coarse far grid
 * is a snapshot of that result. `setAmbient` rebuilds it at its end, but `cast`, `clearShadow`,
 * `setForeign` and `setCrowd` do not, so `updateFar` has to run after them before `farLight` shows
 * their effect. An empty `foreign` or `crowd` means the layer is absent, and readers test for that
 * before indexing.
 */
#include "core/light_field.h"

#include <algorithm>
#include <cmath>

#include "core/cell_index.h"

namespace verdany {

namespace {

// Icons let the full light back this far from their edges, in points.
constexpr double kIconReach = 12;

// Rounds up so that a partial cell still covers the edge: 250 points at 24 give 11 cells. Zero,
// negative and NaN lengths give 0, and the cap applies before the cast, so a huge quotient never
// overflows it.
int64_t cellsAcross(double length, double cell) {
    const double n = std::ceil(length / cell);
    if (!(n > 0)) return 0;
    return n >= static_cast<double>(LightField::maxCells) ? LightField::maxCells : static_cast<int64_t>(n);
}

// 0 inside the rectangle; outside, the straight distance to the nearest edge or corner, so 3
// points right of and 4 above a corner gives 5.
double distanceToRect(double x, double y, const Rect& r) {
    const double dx = std::max({r.minX() - x, 0.0, x - r.maxX()});
    const double dy = std::max({r.minY() - y, 0.0, y - r.maxY()});
    return std::hypot(dx, dy);
}

// The cells from `lo` to `hi` (cell units, inclusive) clipped to 0..count - 1; empty when either
// bound is not a number.
std::pair<int64_t, int64_t> clippedRange(double lo, double hi, int64_t count) {
    if (!(lo <= hi) || count == 0) return {0, -1};
    const double last = static_cast<double>(count - 1);
    // The clamps reach one step past the grid on purpose, so a range wholly outside comes out
    // empty instead of sticking to the border. With 10 cells, 12..15 becomes 10..9 and -5..-3
    // becomes 0..-1.
    return {static_cast<int64_t>(std::ceil(std::clamp(lo, 0.0, last + 1))),
            static_cast<int64_t>(std::floor(std::clamp(hi, -1.0, last)))};
}

}  // namespace

LightField::LightField(Size size, double cell) : cell(cell), size(size) {
    // An unusable cell size leaves `cols` and `rows` at 0 and the layers empty.
    if (std::isfinite(cell) && cell > 0) {
        const double area = size.width * size.height;
        // Sets both the member and the parameter of the same name, as the lines below divide by
        // the parameter. 1000 x 1000 points at cell 1 widen to about 2.76, giving 363 x 363 cells;
        // rounding up may pass `mostCells` slightly.
        if (std::isfinite(area) && area > 0) this->cell = cell = std::max(cell, std::sqrt(area / mostCells));
        cols = cellsAcross(size.width, cell);
        rows = cellsAcross(size.height, cell);
    }
    const auto n = static_cast<size_t>(cols * rows);
    shadow.assign(n, 0.0);
    ambient.assign(n, 1.0);
}

void LightField::clearShadow() {
    std::fill(shadow.begin(), shadow.end(), 0.0);
}

void LightField::setAmbient(double ground, const std::vector<Rect>& icons, double iconLight, double edge,
                            double top) {
    for (int64_t i = 0; i < rows; ++i) {
        const double y = (static_cast<double>(i) + 0.5) * cell;
        for (int64_t j = 0; j < cols; ++j) {
            const double x = (static_cast<double>(j) + 0.5) * cell;
            const double side = x > size.width - x ? size.width - x : x;
            const double fromTop = (size.height - top) - y;
            const double t = (fromTop < side ? fromTop : side) / edge;
            // The fall-off is squared: 12 points from the side with `edge` 24 gives t = 0.5 and
            // light 0.25. The negated test also sends NaN, as from 0 / 0, to dark.
            double value = !(t > 0) ? 0.0 : t > 1 ? 1.0 : t * t;
            if (y < ground) value = 0;
            ambient[static_cast<size_t>(j + i * cols)] = value;
        }
    }
    // An icon caps only the cells within its reach (the cap is 1 beyond it), so each icon visits
    // its own neighbourhood; one cell more on each side keeps rounding at the border harmless.
    for (const Rect& icon : icons) {
        // Column j has its centre at j + 0.5. With cell 4 and an icon starting at 40, the reach
        // starts at 28 and the range at 5.5, so column 6 (centre 26) is visited as the spare one.
        const auto [j0, j1] = clippedRange((icon.minX() - kIconReach) / cell - 1.5,
                                           (icon.maxX() + kIconReach) / cell + 0.5, cols);
        const auto [i0, i1] = clippedRange((icon.minY() - kIconReach) / cell - 1.5,
                                           (icon.maxY() + kIconReach) / cell + 0.5, rows);
        for (int64_t i = i0; i <= i1; ++i) {
            const double y = (static_cast<double>(i) + 0.5) * cell;
            for (int64_t j = j0; j <= j1; ++j) {
                double& value = ambient[static_cast<size_t>(j + i * cols)];
                if (!(value > 0)) continue;
                const double x = (static_cast<double>(j) + 0.5) * cell;
                const double cap =
                    iconLight + (1 - iconLight) * std::min(distanceToRect(x, y, icon) / kIconReach, 1.0);
                // Taking the minimum keeps the darkest cap where icons overlap, rather than
                // multiplying them. With `iconLight` 0.4, a cell 6 points away is capped at 0.7.
                value = std::min(value, cap);
            }
        }
    }
    updateFar();
}

// The weight is baked into the stored sum, so a later change of `tunables.foreignShade` shows only
// after another call. At weight 0.5, grids holding 0.4 and 0.6 in a cell leave 0.5.
void LightField::setForeign(const std::vector<std::span<const double>>& grids) {
    if (grids.empty()) {
        foreign.clear();
        return;
    }
    foreign.assign(shadow.size(), 0.0);
    for (std::span<const double> grid : grids) {
        const size_t n = std::min(foreign.size(), grid.size());
        for (size_t i = 0; i < n; ++i) foreign[i] += grid[i];
    }
    const double weight = tunables.foreignShade;
    for (double& v : foreign) v *= weight;
}

// Overlapping crowds do not add up: 0.5 and 0.8 leave 0.8. Values stay unweighted here; `room`
// applies `foreignSpace` on each call.
void LightField::setCrowd(const std::vector<std::span<const double>>& grids) {
    if (grids.empty()) {
        crowd.clear();
        return;
    }
    crowd.assign(shadow.size(), 0.0);
    for (std::span<const double> grid : grids) {
        const size_t n = std::min(crowd.size(), grid.size());
        for (size_t i = 0; i < n; ++i) crowd[i] = std::max(crowd[i], grid[i]);
    }
}

double LightField::totalShadow(int64_t index) const {
    const auto i = static_cast<size_t>(index);
    return foreign.empty() ? shadow[i] : shadow[i] + foreign[i];
}

double LightField::room(int64_t index) const {
    if (crowd.empty()) return 1;
    return 1 - crowd[static_cast<size_t>(index)] * tunables.foreignSpace;
}

std::optional<int64_t> LightField::index(Point p) const {
    const auto column = cellWithin(p.x / cell, cols);
    const auto row = cellWithin(p.y / cell, rows);
    if (!column || !row) return std::nullopt;
    return *column + *row * cols;
}

void LightField::cast(Point at, double a, double b, int64_t depth) {
    const auto c = truncCell(at.x / cell);
    const auto r = truncCell(at.y / cell);
    // Nothing reaches the grid from a point below it or from one more than `depth` rows above it.
    if (!c || !r || depth < 0 || *r < 0 || *r - depth >= rows || cols == 0) return;
    double lean = 0;
    if (sun) {
        // `lean` is the sideways shift in columns per row down, positive when the point is right
        // of the sun: 100 points right of and 200 below it gives 0.5. The floor of 40 keeps the
        // divisor positive when the sun is level with the point or lower.
        lean = std::clamp((at.x - sun->x) / std::max(sun->y - at.y, 40.0), -1.5, 1.5);
        // NaN passes through the clamp and would make the cast to a column undefined.
        if (!std::isfinite(lean)) lean = 0;
    }
    double amount = a;
    for (int64_t k = 0; k <= depth && *r - k >= 0; ++k) {
        const int64_t row = *r - k;
        // Rows above the grid receive nothing, yet `amount` still fades through them, so a cone
        // entering from above arrives with the right strength.
        if (row < rows) {
            const int64_t centre = *c + static_cast<int64_t>(std::round(lean * static_cast<double>(k)));
            // Clipping may leave `lo` above `hi` when the slanted cone has left the grid sideways;
            // the row is then skipped.
            const int64_t lo = std::max<int64_t>(centre - k, 0);
            const int64_t hi = std::min<int64_t>(centre + k, cols - 1);
            double* line = shadow.data() + row * cols;
            for (int64_t j = lo; j <= hi; ++j) line[j] += amount;
        }
        amount /= b;
    }
}

// Clamped before the other factors, so giving back `a` can never lift a cell above its ambient
// light and room.
double LightField::lightAt(int64_t index, double a, double shade) const {
    return std::clamp(a + 1 - shade, 0.0, 1.0) * ambient[static_cast<size_t>(index)] * room(index);
}

double LightField::exposure(Point at, double a) const {
    const auto i = index(at);
    return i ? lightAt(*i, a, totalShadow(*i)) : 0.0;
}

double LightField::exposure(Point at, double a, double own) const {
    const auto i = index(at);
    if (!i) return 0;
    // `foreign` already holds weighted values, so it is added as it is.
    return lightAt(*i, a, foreign.empty() ? own : own + foreign[static_cast<size_t>(*i)]);
}

void LightField::updateFar() {
    for (size_t level = 0; level < 2; ++level) {
        const int64_t block = farBlock[level];
        // Rounds up so that cut blocks get an entry: 100 columns in blocks of 8 give 13.
        farCols[level] = (cols + block - 1) / block;
        farRows[level] = (rows + block - 1) / block;
        far[level].assign(static_cast<size_t>(farCols[level] * farRows[level]), 0.0);
    }
    for (int64_t row = 0; row < rows; ++row) {
        for (int64_t col = 0; col < cols; ++col) {
            const int64_t i = col + row * cols;
            // The light of `lightAt` with nothing given back, since no leaf is asking.
            const double light =
                std::clamp(1 - totalShadow(i), 0.0, 1.0) * ambient[static_cast<size_t>(i)] * room(i);
            for (size_t level = 0; level < 2; ++level) {
                const int64_t block = farBlock[level];
                far[level][static_cast<size_t>(col / block + row / block * farCols[level])] += light;
            }
        }
    }
    // Blocks cut by the grid's edge are still divided by the full block size: the missing cells
    // count as dark, so shoots are not drawn toward the window's border.
    for (size_t level = 0; level < 2; ++level) {
        const double area = static_cast<double>(farBlock[level] * farBlock[level]);
        for (double& v : far[level]) v *= 1.0 / area;
    }
}

double LightField::farLight(int64_t level, Point at) const {
    if (level != 0 && level != 1) return 0;
    const auto l = static_cast<size_t>(level);
    // Negative points are refused here, although `index` tolerates them up to a cell: at this
    // scale a cell is a whole block.
    if (far[l].empty() || at.x < 0 || at.y < 0) return 0;
    const double side = cell * static_cast<double>(farBlock[l]);
    const auto column = cellWithin(at.x / side, farCols[l]);
    const auto row = cellWithin(at.y / side, farRows[l]);
    if (!column || !row) return 0;
    return far[l][static_cast<size_t>(*column + *row * farCols[l])];
}

}  // namespace verdany
