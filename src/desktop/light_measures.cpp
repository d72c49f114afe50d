#include "desktop/light_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/cell_index.h"
#include "core/growth_model.h"
#include "core/light_field.h"

namespace verdany {
namespace {

// A cell of a grid of `count` cells along one side for the coordinate `q` in cells, or nothing outside.
// Floored, so that a point just left of or below the grid falls outside rather than into cell 0.
std::optional<int64_t> flooredCell(double q, int64_t count) {
    if (std::isnan(q)) return std::nullopt;
    const int64_t cell = floorCell(q);
    if (cell < 0 || cell >= count) return std::nullopt;
    return cell;
}

// Samples along one internode beyond which a segment is no longer walked at half-cell steps: far more
// than any grid holds (LightField::maxCells), so only a node thrown far off every screen meets it.
constexpr int64_t kMostSamples = int64_t{1} << 16;

}  // namespace

double leafCoverage(const GrowthModel& model, Size screen, double top) {
    const std::optional<int64_t> cols = truncCell(screen.width / leafCoverageSquare);
    const std::optional<int64_t> rows = truncCell((screen.height - top - model.base.y) / leafCoverageSquare);
    if (!cols || !rows || *cols <= 0 || *rows <= 0) return 0;

    std::vector<int64_t> cells;
    for (const Node& n : model.nodes) {
        if (n.removed || n.leafUntil < model.cycle) continue;
        const std::optional<int64_t> col = flooredCell(n.pos.x / leafCoverageSquare, *cols);
        const std::optional<int64_t> row = flooredCell((n.pos.y - model.base.y) / leafCoverageSquare, *rows);
        if (col && row) cells.push_back(*col + *cols * *row);
    }
    std::sort(cells.begin(), cells.end());
    const auto distinct = std::unique(cells.begin(), cells.end()) - cells.begin();
    return static_cast<double>(distinct) / (static_cast<double>(*cols) * static_cast<double>(*rows));
}

std::vector<double> spaceGrid(const GrowthModel& model, const LightField& field) {
    const int64_t cols = field.cols;
    const int64_t rows = field.rows;
    const double cell = field.cell;
    std::vector<double> taken(static_cast<size_t>(std::max<int64_t>(0, cols * rows)), 0.0);
    if (taken.empty() || !(cell > 0)) return taken;

    for (const Node& n : model.nodes) {
        if (n.removed) continue;
        const double dx = n.pos.x - n.start.x;
        const double dy = n.pos.y - n.start.y;
        const std::optional<int64_t> halves = truncCell(std::hypot(dx, dy) / (cell / 2));
        if (!halves) continue;
        const int64_t steps = std::clamp<int64_t>(*halves, 1, kMostSamples);
        for (int64_t k = 0; k <= steps; ++k) {
            const double f = static_cast<double>(k) / static_cast<double>(steps);
            const std::optional<int64_t> col = flooredCell((n.start.x + dx * f) / cell, cols);
            const std::optional<int64_t> row = flooredCell((n.start.y + dy * f) / cell, rows);
            if (col && row) taken[static_cast<size_t>(*col + cols * *row)] = 1;
        }
    }

    // The half marks look only at the marks above, so they never spread further.
    std::vector<double> grid = taken;
    for (int64_t row = 0; row < rows; ++row) {
        for (int64_t col = 0; col < cols; ++col) {
            const auto at = static_cast<size_t>(col + cols * row);
            if (taken[at] >= 1) continue;
            bool beside = false;
            for (int64_t r = std::max<int64_t>(0, row - 1); r <= std::min(rows - 1, row + 1) && !beside; ++r)
                for (int64_t c = std::max<int64_t>(0, col - 1); c <= std::min(cols - 1, col + 1); ++c)
                    if (taken[static_cast<size_t>(c + cols * r)] >= 1) {
                        beside = true;
                        break;
                    }
            if (beside) grid[at] = 0.5;
        }
    }
    return grid;
}

}  // namespace verdany
