/*
 * Works through the light grid on small fields whose cell values can be worked out by hand. A test
 * builds a LightField, lets cast, setAmbient, setForeign or setCrowd fill its public grids, then
 * reads cells directly or asks exposure and farLight about a point. Order matters where one grid
 * feeds another: casts darken the shadow grid before updateFar averages it into blocks, and
 * tunables are set before setForeign, which stores its sums already weighted. Edge cases such as
 * NaN, infinity and huge coordinates run beside the ordinary ones, mostly as table rows whose name
 * is printed on failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/light_field.h"

namespace verdany {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A field of 20 x 20 cells of 8 pt.
LightField field20() {
    // 160 / 8 divides evenly, so columns and rows run from 0 to 19 and a point at y = 160 already
    // lies above the grid.
    return LightField(Size{160, 160}, 8);
}

double shadowAt(const LightField& f, int64_t col, int64_t row) {
    // The grids are stored row by row from the bottom. There is no range check here, so callers
    // must pass a column and row inside the field.
    return f.shadow[static_cast<size_t>(col + row * f.cols)];
}

double ambientAt(const LightField& f, int64_t col, int64_t row) {
    return f.ambient[static_cast<size_t>(col + row * f.cols)];
}

// The cells of one row that hold shadow, as the first and last column.
std::pair<int64_t, int64_t> shadedColumns(const LightField& f, int64_t row) {
    // -1 stands for no shadow in the row, so a fully lit row gives {-1, -1}. A gap between the
    // first and last shaded column goes unnoticed.
    int64_t first = -1, last = -1;
    for (int64_t c = 0; c < f.cols; ++c)
        if (shadowAt(f, c, row) != 0) {
            if (first < 0) first = c;
            last = c;
        }
    return {first, last};
}

double totalShadow(const LightField& f) {
    double sum = 0;
    for (double v : f.shadow) sum += v;
    return sum;
}

// Both counts round up: 100 / 8 = 12.5 gives 13 columns and 50 / 8 = 6.25 gives 7 rows. The grid
// therefore reaches to (104, 56), a little past the size it was built for, and points in that
// margin are still lit.
TEST(LightFieldTest, NewFieldIsLitInsideAndDarkOutside) {
    const LightField f(Size{100, 50}, 8);
    EXPECT_EQ(f.cols, 13);
    EXPECT_EQ(f.rows, 7);
    struct Row {
        const char* name;
        Point p;
        double light;
    };
    // Coordinates are divided by the cell and truncated toward zero, so -4 / 8 = -0.5 lands in
    // column 0 while -8 / 8 = -1 falls outside. Values that fit no integer have to be caught
    // before the conversion, which would be undefined for them.
    const Row rows[] = {
        {"inside", {50, 25}, 1},
        {"half a cell left of the origin", {-4, 10}, 1},
        {"half a cell below the origin", {10, -4}, 1},
        {"a full cell left", {-8, 10}, 0},
        {"right of the last column", {104, 10}, 0},
        {"last cell, outside the size", {103.9, 55.9}, 1},
        {"above the last row", {10, 56}, 0},
        {"not a number", {kNaN, 10}, 0},
        {"infinitely far", {kInf, 10}, 0},
        {"far beyond int64", {-1e300, 1e300}, 0},
    };
    for (const Row& row : rows) EXPECT_EQ(f.exposure(row.p, 0), row.light) << row.name;
}

// Oversized grids are cut to maxCells on each side, while a cell width that is zero, negative or
// not finite gives a grid without cells. Such an empty field must still accept every call below
// and answer 0.
TEST(LightFieldTest, SizesThatAreNoWindowGiveBoundedGrids) {
    const LightField huge(Size{1e300, 1e12}, 8);
    EXPECT_EQ(huge.cols, LightField::maxCells);
    EXPECT_EQ(huge.rows, LightField::maxCells);
    for (double cell : {0.0, -8.0, kNaN, kInf}) {
        LightField f(Size{100, 100}, cell);
        EXPECT_EQ(f.cols * f.rows, 0) << cell;
        f.cast(Point{10, 10}, 1, 2, 3);
        f.updateFar();
        EXPECT_EQ(f.exposure(Point{10, 10}, 0), 0) << cell;
        EXPECT_EQ(f.farLight(0, Point{10, 10}), 0) << cell;
    }
    const LightField empty(Size{kNaN, -5}, 8);
    EXPECT_EQ(empty.cols * empty.rows, 0);
}

// Cells asked smaller than any plant size a screen offers are widened, so that every light pass
// walks about as many cells as the smallest plants would; the cells those sizes give are kept.
TEST(LightFieldTest, CellsTooSmallForAnyPlantAreWidened) {
    // The rows sit on both sides of the limit. At 4.5 pt a 1920 x 1080 screen needs 427 x 240 =
    // 102480 cells and is kept, while 2560 x 1080 needs 569 x 240 = 136560 and gets wider cells.
    const struct {
        const char* what;
        Size screen;
        double cell;
        double kept;  // 0: widened
    } rows[] = {
        {"the default size on a full HD screen", {1920, 1080}, 7.5, 7.5},
        {"the smallest size on a full HD screen", {1920, 1080}, 4.5, 4.5},
        {"the smallest size on a 4K screen at twice the points", {3840, 2160}, 9, 9},
        {"the smallest size on a wide screen", {2560, 1080}, 4.5, 0},
        {"a size of 1e-300", {1920, 1080}, 8e-300, 0},
        {"the least positive number", {1920, 1080}, std::numeric_limits<double>::denorm_min(), 0},
        {"a tenth of a point on a small window", {400, 300}, 0.1, 0},
    };
    for (const auto& row : rows) {
        const LightField f(row.screen, row.cell);
        // Columns and rows are each rounded up after the width is chosen, so the product may pass
        // mostCells slightly; the 2 % leaves room for that.
        EXPECT_LE(double(f.cols * f.rows), LightField::mostCells * 1.02) << row.what;
        if (row.kept > 0)
            EXPECT_EQ(f.cell, row.kept) << row.what;
        else
            EXPECT_GT(f.cell, row.cell) << row.what;
        // The field still covers the whole screen.
        EXPECT_GE(double(f.cols) * f.cell, row.screen.width) << row.what;
        EXPECT_GE(double(f.rows) * f.cell, row.screen.height) << row.what;
    }
}

// The arguments after the point are the shade at the tip, the divisor per row and the number of
// rows below the tip. Row q below it is 2q + 1 cells wide and holds 1 / 2^q in each cell: 1, then
// 0.5 over three cells, then 0.25 over five.
TEST(LightFieldTest, ConeWithoutSunWidensAndWeakensDownward) {
    LightField f = field20();
    f.cast(Point{5 * 8 + 4, 10 * 8 + 4}, 1, 2, 2);
    EXPECT_EQ(shadowAt(f, 5, 10), 1);
    EXPECT_EQ(shadedColumns(f, 10), std::make_pair(int64_t{5}, int64_t{5}));
    EXPECT_EQ(shadedColumns(f, 9), std::make_pair(int64_t{4}, int64_t{6}));
    EXPECT_EQ(shadedColumns(f, 8), std::make_pair(int64_t{3}, int64_t{7}));
    for (int64_t c = 4; c <= 6; ++c) EXPECT_EQ(shadowAt(f, c, 9), 0.5);
    for (int64_t c = 3; c <= 7; ++c) EXPECT_EQ(shadowAt(f, c, 8), 0.25);
    // 1 + 1.5 + 1.25 = 3.75. Halves and quarters are exact in binary, so plain equality works
    // here.
    EXPECT_EQ(totalShadow(f), 1 + 3 * 0.5 + 5 * 0.25);

    f.clearShadow();
    EXPECT_EQ(totalShadow(f), 0);
}

// The lean is the horizontal distance from the sun divided by its height above the point, and it
// moves the cone's middle by that many columns per row. Lean 1 puts row 9 around column 6 and row
// 8 around column 7, which gives 5 to 7 and 5 to 9.
TEST(LightFieldTest, ConeSlantsAwayFromTheSun) {
    struct Row {
        const char* name;
        Point sun;
        std::pair<int64_t, int64_t> row9, row8;
    };
    // The point is the centre of cell (5, 10), at (44, 84).
    const Row rows[] = {
        {"100 pt left, 100 pt above: lean 1", {-56, 184}, {5, 7}, {5, 9}},
        {"20 pt right, 10 pt above: height counts as 40", {64, 94}, {3, 5}, {2, 6}},
        {"far to the left at the same height: lean clamped to 1.5", {-1000, 84}, {6, 8}, {6, 10}},
        {"straight above", {44, 300}, {4, 6}, {3, 7}},
    };
    for (const Row& row : rows) {
        LightField f = field20();
        f.sun = row.sun;
        f.cast(Point{44, 84}, 1, 2, 2);
        EXPECT_EQ(shadedColumns(f, 9), row.row9) << row.name;
        EXPECT_EQ(shadedColumns(f, 8), row.row8) << row.name;
    }
}

// A tip outside the grid is not a reason to drop the cast, because lower and wider rows can still
// reach in. Each row is cut to the grid on its own.
TEST(LightFieldTest, ConesFromTheEdgeOrOutsideCastOnlyIntoTheGrid) {
    LightField f = field20();
    f.cast(Point{2, 4}, 1, 2, 3);  // bottom-left cell: rows below and columns left are cut off
    EXPECT_EQ(totalShadow(f), 1);

    f.clearShadow();
    f.cast(Point{44, 160 + 4}, 1, 2, 2);  // in the row above the grid: its second and third rows fall inside
    EXPECT_EQ(shadedColumns(f, 19), std::make_pair(int64_t{4}, int64_t{6}));
    EXPECT_EQ(shadowAt(f, 5, 19), 0.5);
    EXPECT_EQ(shadowAt(f, 5, 18), 0.25);

    f.clearShadow();
    f.cast(Point{-12, 100}, 1, 2, 2);  // column trunc(-1.5) = -1, row 12: the wider rows reach in
    EXPECT_EQ(shadedColumns(f, 12), std::make_pair(int64_t{-1}, int64_t{-1}));
    // Row 11 would cover columns -2 to 0 and row 10 columns -3 to 1, so one cell of 0.5 and two of
    // 0.25 remain.
    EXPECT_EQ(shadedColumns(f, 11), std::make_pair(int64_t{0}, int64_t{0}));
    EXPECT_EQ(shadedColumns(f, 10), std::make_pair(int64_t{0}, int64_t{1}));
    EXPECT_EQ(totalShadow(f), 0.5 + 2 * 0.25);

    f.clearShadow();
    // A depth of 1000 rows is still far too small to bring these points into the grid, and the
    // huge ones must not overflow on the way to a cell index. The field has to stay empty so that
    // the sum below counts just the last cast.
    for (Point far : {Point{44, -20}, Point{1e300, 1e300}, Point{-1e300, 84}, Point{44, 1e300},
                      Point{kNaN, 84}, Point{44, kInf}})
        f.cast(far, 1, 2, 1000);
    // A sun that is not a number must not spoil the cone: the full 1 + 3 * 0.5 still arrives.
    f.sun = Point{kNaN, kNaN};
    f.cast(Point{44, 84}, 1, 2, 1);
    EXPECT_EQ(totalShadow(f), 1 + 3 * 0.5);
}

// Light near a side or below the top band grows with the square of the distance over 24 pt,
// measured from the cell's centre: 4 pt gives (4 / 24)^2 and 12 pt gives 0.25. The ground line at
// 10 darkens row 0, whose centre is at 4, but not row 1 at 12.
TEST(LightFieldTest, AmbientFadesAtTheSidesAndTopAndIsDarkBelowTheGround) {
    LightField f(Size{80, 80}, 8);  // 10 x 10 cells, centres at 4, 12, ..., 76
    f.setAmbient(10, {}, 0.2, 24, 16);
    struct Row {
        const char* name;
        int64_t col, row;
        double light;
    };
    const Row rows[] = {
        {"below the ground line", 5, 0, 0},
        {"first row above the ground", 4, 1, 1},
        {"left edge: 4 pt in", 0, 4, (4.0 / 24) * (4.0 / 24)},
        {"right edge: 4 pt in", 9, 4, (4.0 / 24) * (4.0 / 24)},
        {"12 pt from the left side", 1, 4, 0.25},
        {"under the top band: 64 - 60 = 4 pt", 5, 7, (4.0 / 24) * (4.0 / 24)},
        {"at and above the top band", 5, 8, 0},
        {"middle", 4, 4, 1},
    };
    for (const Row& row : rows) EXPECT_DOUBLE_EQ(ambientAt(f, row.col, row.row), row.light) << row.name;
}

// Inside an icon the light is 0.2, and it climbs in a straight line to 1 over 12 pt outside: 6 pt
// away gives 0.2 + 0.8 * 6 / 12 = 0.6. The cells tested for this lie more than 24 pt from the
// edges, so no side fade mixes in.
TEST(LightFieldTest, DesktopIconsShadeTheCellsNearThem) {
    LightField f(Size{160, 160}, 8);
    // Cell (4, 5) has its centre at (36, 44), 6 pt left of the icon; cell (6, 6) lies inside it.
    const Rect icon{42, 40, 16, 16};
    const Rect onGround{0, 0, 40, 16};
    f.setAmbient(10, {icon, onGround}, 0.2, 24, 0);
    EXPECT_DOUBLE_EQ(ambientAt(f, 4, 5), 0.6);
    EXPECT_DOUBLE_EQ(ambientAt(f, 6, 6), 0.2);
    EXPECT_DOUBLE_EQ(ambientAt(f, 3, 5), 1.0);  // 14 pt away: past the icon's reach
    // Diagonal: centre (36, 60) lies 6 pt left of and 4 pt above the corner (42, 56).
    EXPECT_DOUBLE_EQ(ambientAt(f, 4, 7), 0.2 + 0.8 * std::hypot(6.0, 4.0) / 12);
    EXPECT_EQ(ambientAt(f, 2, 0), 0);           // under an icon and below the ground
    EXPECT_DOUBLE_EQ(ambientAt(f, 3, 1), 0.2);  // under an icon above the ground
    // 20 cells in blocks of 8 make 3 blocks each way, the third one partly empty.
    EXPECT_EQ(f.far[0].size(), 9u);             // setAmbient rebuilds the far grid

    // Icons with coordinates that are no place on screen change nothing and allocate nothing.
    LightField g(Size{160, 160}, 8);
    g.setAmbient(10, {}, 0.2, 24, 0);
    const std::vector<double> plain = g.ambient;
    g.setAmbient(10, {Rect{kNaN, 0, 10, 10}, Rect{1e300, -1e300, 1e300, 5}, Rect{-kInf, 20, kInf, 5}}, 0.2,
                 24, 0);
    EXPECT_EQ(g.ambient, plain);
}

// Shade from other plants adds up and is scaled by 0.5, whereas crowding takes the largest value
// per cell and leaves a room of 1 - 0.6 * crowd. A grid shorter than the field counts for the
// cells it has and for nothing beyond them.
TEST(LightFieldTest, ForeignShadeAndCrowdCombineTheOtherPlants) {
    LightField f(Size{16, 8}, 8);  // two cells
    const std::vector<double> a{0.4, 1.0};
    const std::vector<double> b{0.2, 0.0};
    const std::vector<double> shortGrid{0.5};
    f.setForeign({a, b, shortGrid});
    ASSERT_EQ(f.foreign.size(), 2u);
    EXPECT_DOUBLE_EQ(f.foreign[0], (0.4 + 0.2 + 0.5) * 0.5);
    EXPECT_DOUBLE_EQ(f.foreign[1], 1.0 * 0.5);
    f.setCrowd({a, b});
    EXPECT_EQ(f.crowd, (std::vector<double>{0.4, 1.0}));
    EXPECT_DOUBLE_EQ(f.room(1), 1 - 0.6);

    f.shadow[0] = 0.3;
    EXPECT_DOUBLE_EQ(f.totalShadow(0), 0.3 + 0.55);
    // Cell 0 has shade 0.3 + 0.55 = 0.85 and room 1 - 0.4 * 0.6 = 0.76. The second argument adds
    // to the light before the clamp, and a third argument of 0.1 takes 0.2 off the shade.
    EXPECT_NEAR(f.exposure(Point{4, 4}, 0), (1 - 0.85) * (1 - 0.4 * 0.6), 1e-12);
    EXPECT_NEAR(f.exposure(Point{4, 4}, 0.5), (1.5 - 0.85) * (1 - 0.4 * 0.6), 1e-12);
    EXPECT_NEAR(f.exposure(Point{4, 4}, 0, 0.1), (1 - 0.65) * (1 - 0.4 * 0.6), 1e-12);
    EXPECT_DOUBLE_EQ(f.exposure(Point{12, 4}, 0), 0.5 * 0.4);
    EXPECT_DOUBLE_EQ(f.exposure(Point{12, 4}, 1), 1 * 0.4);  // clamped at 1 before the room
    f.shadow[1] = 3;
    EXPECT_EQ(f.exposure(Point{12, 4}, 1), 0);  // clamped at 0

    // The weights are the field's own: another field weighs the same grids as it was told.
    LightField g(Size{16, 8}, 8);
    // The shade weight goes into foreign while setForeign runs, so it has to be in place first;
    // crowd keeps raw values and room applies its weight on reading.
    g.tunables = {.foreignShade = 0.25, .foreignSpace = 0.5};
    g.setForeign({a, b, shortGrid});
    g.setCrowd({a, b});
    EXPECT_DOUBLE_EQ(g.foreign[1], 1.0 * 0.25);
    EXPECT_DOUBLE_EQ(g.room(1), 1 - 0.5);
    EXPECT_DOUBLE_EQ(f.room(1), 1 - 0.6);

    // Empty lists drop the grids altogether, and an absent grid then means no foreign shade and
    // full room, leaving 1 - 0.3 = 0.7.
    f.setForeign({});
    f.setCrowd({});
    EXPECT_TRUE(f.foreign.empty());
    EXPECT_TRUE(f.crowd.empty());
    EXPECT_EQ(f.room(0), 1);
    EXPECT_DOUBLE_EQ(f.exposure(Point{4, 4}, 0), 0.7);
}

// A level 0 block spans 8 x 8 cells and a level 1 block 32 x 32. The sum is divided by the full 64
// or 1024 even where the field ends inside the block, so blocks at the border come out darker than
// their cells.
TEST(LightFieldTest, FarGridAveragesBlocksCutByTheEdgeOverTheFullBlock) {
    LightField f(Size{80, 80}, 8);             // 10 x 10 cells: 2 x 2 blocks at level 0, one at level 1
    EXPECT_EQ(f.farLight(0, Point{4, 4}), 0);  // not built yet
    f.cast(Point{4, 4}, 1, 2, 0);              // darkens one cell of block (0, 0)
    f.updateFar();
    EXPECT_EQ(f.farCols, (std::array<int64_t, 2>{2, 1}));
    EXPECT_EQ(f.farRows, (std::array<int64_t, 2>{2, 1}));
    ASSERT_EQ(f.far[0].size(), 4u);
    EXPECT_DOUBLE_EQ(f.far[0][0], 63.0 / 64);
    EXPECT_DOUBLE_EQ(f.far[0][1], 16.0 / 64);  // columns 8-9 of rows 0-7
    EXPECT_DOUBLE_EQ(f.far[0][2], 16.0 / 64);
    EXPECT_DOUBLE_EQ(f.far[0][3], 4.0 / 64);
    // 100 cells, one of them fully shaded, leave 99 lit.
    EXPECT_DOUBLE_EQ(f.far[1][0], 99.0 / 1024);

    struct Row {
        const char* name;
        int64_t level;
        Point p;
        double light;
    };
    // Blocks are 64 pt wide at level 0, so x = 127 is still in block 1 and 128 is past it. Unlike
    // exposure, farLight gives 0 for a coordinate just below zero instead of truncating it into
    // the first block.
    const Row rows[] = {
        {"block (1, 1)", 0, {70, 70}, 4.0 / 64},
        {"block (1, 0)", 0, {70, 10}, 16.0 / 64},
        {"inside the last block, outside the size", 0, {127, 127}, 4.0 / 64},
        {"beyond the last block", 0, {128, 10}, 0},
        {"level 1", 1, {79, 79}, 99.0 / 1024},
        {"negative x", 0, {-1, 10}, 0},
        {"negative y", 1, {10, -0.5}, 0},
        {"no such level", 2, {10, 10}, 0},
        {"not a number", 0, {kNaN, 10}, 0},
        {"far beyond int64", 1, {1e300, 10}, 0},
    };
    for (const Row& row : rows) EXPECT_DOUBLE_EQ(f.farLight(row.level, row.p), row.light) << row.name;
}

// Changes to the copy's shadow grid and sun must not reach the field it was copied from.
TEST(LightFieldTest, CopiesAreIndependent) {
    LightField f = field20();
    f.sun = Point{1, 2};
    LightField copy(f);
    copy.cast(Point{44, 84}, 1, 2, 0);
    copy.sun.reset();
    EXPECT_EQ(totalShadow(f), 0);
    EXPECT_TRUE(f.sun);
}

}  // namespace
}  // namespace verdany
