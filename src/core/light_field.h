#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/point.h"
#include "core/rect.h"

namespace verdany {

// How strongly the other plants count in a plant's light and room. The shared light pass hands them to
// each light field it fills in, as the settings hold them.
struct LightTunables {
    // Weight of the other plants' shadow, applied when it is handed over.
    double foreignShade = 0.5;
    // Weight of the other plants' crowding: the room of a cell is 1 - crowd x foreignSpace.
    double foreignSpace = 0.6;
};

// The light over one plant window: a grid of square cells, row 0 at the bottom, index
// column + row x cols. Four layers make the light of a cell: the ambient light of the place, the
// plant's own shadow, the other plants' shadow and their crowding. A coarse two-level grid of block
// averages lets shoots look for light farther away. Shared by reference between the plant and the
// running growth step; a copy (the copy constructor) is independent.
class LightField {
public:
    // Width in points of the light's fall-off at the window's sides and top.
    static constexpr double edgeShade = 24;
    // Side in cells of a far-grid block at levels 0 and 1.
    static constexpr std::array<int64_t, 2> farBlock{8, 32};
    // Most cells along one side; a window is never near this, a wrong size must not allocate more.
    static constexpr int64_t maxCells = 2048;
    // About the most cells in all: the smallest plants a screen offers stay well within it, and a cell
    // asked smaller is widened, since every light pass walks every cell and no plant is seen any better.
    static constexpr double mostCells = 131072;

    // A field over `size` points with cells of `cell` points, widened to keep within `mostCells`: no
    // shadow, full ambient light.
    LightField(Size size, double cell);

    double cell = 0;
    int64_t cols = 0;
    int64_t rows = 0;
    Size size;
    std::vector<double> shadow;   // own shadow, summed shade amounts
    std::vector<double> ambient;  // light of the place, 0..1
    std::vector<double> foreign;  // other plants' shadow; empty = none
    std::vector<double> crowd;    // other plants' crowding; empty = none
    std::optional<Point> sun;     // absent = light from straight above
    LightTunables tunables;       // the weights of `foreign` and `crowd`
    std::array<std::vector<double>, 2> far;
    std::array<int64_t, 2> farCols{0, 0};
    std::array<int64_t, 2> farRows{0, 0};

    void clearShadow();

    // Ambient light: dark below `ground`, fading over `edge` points toward the sides and toward
    // `top` points below the upper edge, and down to `iconLight` over desktop icons. Rebuilds the
    // far grid.
    void setAmbient(double ground, const std::vector<Rect>& icons, double iconLight, double edge, double top);

    // The other plants' shadow: the cell-wise sum of `grids` times `tunables.foreignShade`. A grid shorter
    // than the field adds nothing where it has no values; no grids clears the layer.
    void setForeign(const std::vector<std::span<const double>>& grids);
    // The other plants' crowding: the cell-wise maximum of `grids`, at least 0; no grids clears it.
    void setCrowd(const std::vector<std::span<const double>>& grids);

    // Own and foreign shadow of the cell at `index`, which must be inside.
    double totalShadow(int64_t index) const;
    // The share of the cell at `index` (inside) left free by the other plants.
    double room(int64_t index) const;

    // The cell index of a point, or nothing outside the grid. A point less than a cell left of or
    // below the origin still falls in column or row 0.
    std::optional<int64_t> index(Point p) const;

    // Adds a shadow cone under `at`: `a` into its cell, then row by row downward one cell wider on
    // each side and `b` times weaker, `depth` rows deep, slanting away from the sun.
    void cast(Point at, double a, double b, int64_t depth);

    // Light at a point, 0 outside; `a` gives back the shade the asking leaf cast into its own cell.
    double exposure(Point at, double a) const;
    // The same with `own` in place of the own-shadow grid.
    double exposure(Point at, double a, double own) const;

    void updateFar();
    // The far light of the block of `level` (0 or 1) holding `at`; 0 outside or before updateFar.
    double farLight(int64_t level, Point at) const;

private:
    double lightAt(int64_t index, double a, double shade) const;
};

}  // namespace verdany
