// The application's drawn icons: where the speed triangles lie on the design grid, and that each icon
// is inked in the one colour asked for at the size and density asked for.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/drawn_icon.h"

namespace verdany {
namespace {

// Counts pixels with even a trace of alpha, so soft edges are included.
int64_t inked(const QImage& image) {
    int64_t count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

TEST(DrawnIconTest, SpeedTrianglesAreCentredOnTheGridWithOneUnitGaps) {
    struct Case {
        const char* name;
        SpeedTriangles grid;
        double lineWidth;
        std::vector<Rect> cells;
    };
    // Three rows and two one-unit gaps fill heights 1 to 23: 3 * 20 / 3 + 2 = 22.
    const double third = 20.0 / 3;
    // Expected cells are x, y, width and height in grid units. Two columns of 10.5 with a gap of 1
    // run from 1 to 23. No rows means no cells and a line width of 0.
    const Case cases[] = {
        {"one stroked triangle, shifted right", {1, 1, false}, 1.5, {{5, 3, 16, 18}}},
        {"one filled triangle", {1, 1, true}, 1.1, {{5, 3, 16, 18}}},
        {"two columns", {1, 2, false}, 1.5, {{1, 3, 10.5, 18}, {12.5, 3, 10.5, 18}}},
        {"three rows, thin lines",
         {3, 1, false},
         1.1,
         {{5, 1, 16, third}, {5, 2 + third, 16, third}, {5, 3 + 2 * third, 16, third}}},
        {"no rows", {0, 1, false}, 0, {}},
    };
    for (const Case& c : cases) {
        const TriangleLayout layout = DrawnIcon::speedLayout(c.grid);
        EXPECT_EQ(layout.lineWidth, c.lineWidth) << c.name;
        // Stops here on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(layout.cells.size(), c.cells.size()) << c.name;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_NEAR(layout.cells[i].x, c.cells[i].x, 1e-9) << c.name << " " << i;
            EXPECT_NEAR(layout.cells[i].y, c.cells[i].y, 1e-9) << c.name << " " << i;
            EXPECT_NEAR(layout.cells[i].width, c.cells[i].width, 1e-9) << c.name << " " << i;
            EXPECT_NEAR(layout.cells[i].height, c.cells[i].height, 1e-9) << c.name << " " << i;
        }
    }
    // Low cells get smaller corners: 0.9 * 6.667 / 12 = 0.5. The same formula would give 1.35 for
    // a cell 18 high, but the radius stays at 0.9.
    EXPECT_NEAR(DrawnIcon::speedLayout({3, 1, false}).cornerRadius, 0.9 * third / 12, 1e-9);
    EXPECT_EQ(DrawnIcon::speedLayout({1, 1, false}).cornerRadius, 0.9);
}

TEST(DrawnIconTest, EveryIconIsInkedInItsColourAtItsSizeAndDensity) {
    // At a pixel ratio of 2, an icon of 20 points becomes an image of 40 by 40 pixels.
    const IconInk ink{.color = QColor(200, 40, 20), .pixelRatio = 2};
    struct Case {
        const char* name;
        std::function<QImage()> make;
    };
    const Case cases[] = {
        {"pot", [&] { return DrawnIcon::pot(20, ink); }},
        {"sprout", [&] { return DrawnIcon::sprout(20, ink); }},
        {"camera", [&] { return DrawnIcon::camera(20, ink); }},
        {"pause", [&] { return DrawnIcon::speedPause(20, ink); }},
        {"triangles",
         [&] {
             return DrawnIcon::speedTriangles({2, 3, true}, 20, ink);
         }},
    };
    for (const Case& c : cases) {
        const QImage image = c.make();
        ASSERT_EQ(image.size(), QSize(40, 40)) << c.name;
        EXPECT_EQ(image.devicePixelRatio(), 2) << c.name;
        // Without this, a blank image would pass the colour loop, which skips faint pixels.
        EXPECT_GT(inked(image), 40) << c.name;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = QColor::fromRgba(image.pixel(x, y));
                // Edge pixels less than half covered are left out, because recovering a straight
                // colour from a small alpha magnifies rounding.
                if (pixel.alpha() < 128) continue;
                // Straight colour of a pixel mostly covered: the ink's, give or take rounding.
                const QColor straight = image.pixelColor(x, y).toRgb();
                ASSERT_NEAR(straight.red(), 200, 3) << c.name << " at " << x << "," << y;
                ASSERT_NEAR(straight.green(), 40, 3) << c.name << " at " << x << "," << y;
                ASSERT_NEAR(straight.blue(), 20, 3) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(DrawnIconTest, ThePotStandsOnItsBodyAndNoRowsDrawNothing) {
    // At size 24 with the default ink, one grid unit is one pixel. Grid heights count upward, so
    // height 8 is pixel row 16.
    const QImage pot = DrawnIcon::pot(24);
    // Grid (12, 8) is inside the body, (12, 22) above the rim; pixel rows run from the top.
    EXPECT_EQ(qAlpha(pot.pixel(12, 24 - 8)), 255);
    EXPECT_EQ(qAlpha(pot.pixel(12, 24 - 22)), 0);
    EXPECT_EQ(qAlpha(pot.pixel(1, 24 - 8)), 0);

    // An empty grid still yields a full-size image, fully transparent.
    const QImage none = DrawnIcon::speedTriangles({0, 2, false}, 24);
    EXPECT_EQ(none.size(), QSize(24, 24));
    EXPECT_EQ(inked(none), 0);
}

// The path's y grows upward from the given point, so QRectF's top, its smallest y, is the foot of
// the sprout at 50. The outline is 20 wide, centred on x = 100.
TEST(DrawnIconTest, TheSproutOutlineStandsOnItsPoint) {
    const QPainterPath path = DrawnIcon::sproutPath({100, 50});
    const QRectF box = path.boundingRect();
    EXPECT_NEAR(box.left(), 90, 0.5);
    EXPECT_NEAR(box.right(), 110, 0.5);
    EXPECT_NEAR(box.top(), 50, 1e-9);
    EXPECT_NEAR(box.bottom(), 71.5, 1);
    EXPECT_TRUE(path.contains(QPointF(100, 55)));  // the stem
    // These two points lie 6 units to either side of the stem, 17 above the foot.
    EXPECT_TRUE(path.contains(QPointF(94, 17 + 50)));
    EXPECT_TRUE(path.contains(QPointF(106, 17 + 50)));
}

}  // namespace
}  // namespace verdany
