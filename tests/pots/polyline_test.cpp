#include <gtest/gtest.h>

#include "pots/polyline.h"

namespace verdany {
namespace {

Polyline straight(int points) {
    Polyline line;
    for (int i = 0; i < points; ++i) line.push_back({0, -2.0 * i});
    return line;
}

TEST(PolylineTest, LengthSumsTheSegments) {
    EXPECT_EQ(length({}), 0);
    EXPECT_EQ(length({{3, 4}}), 0);
    EXPECT_EQ(length({{0, 0}, {3, 4}, {3, 10}}), 11);
}

TEST(PolylineTest, CutStopsAtTheGivenArcLength) {
    const Polyline line{{0, 0}, {10, 0}, {10, 10}};
    struct Row {
        const char* name;
        double length;
        Polyline cut;
    };
    const Row rows[] = {
        {"inside the first segment", 4, {{0, 0}, {4, 0}}},
        {"at a corner", 10, {{0, 0}, {10, 0}}},
        {"inside the second segment", 15, {{0, 0}, {10, 0}, {10, 5}}},
        {"beyond the end", 50, line},
        {"nothing", 0, {{0, 0}, {0, 0}}},
    };
    for (const Row& row : rows) EXPECT_EQ(cut(line, row.length), row.cut) << row.name;
    EXPECT_TRUE(cut({}, 3).empty());
    EXPECT_EQ(cut({{1, 1}}, 3), (Polyline{{1, 1}}));
}

TEST(PolylineTest, TaperOutlinesBothSidesAndARoundStart) {
    const Polyline line = straight(8);
    const QPolygonF plain = taper(line, {.w0 = 2, .power = 0.8, .tip = 0.12});
    ASSERT_EQ(plain.size(), 16);
    // Heading down, the left side lies at +x: full half width at the start, the tip at the end.
    EXPECT_DOUBLE_EQ(plain[0].x(), 1);
    EXPECT_DOUBLE_EQ(plain[7].x(), 0.12);
    EXPECT_DOUBLE_EQ(plain[8].x(), -0.12);
    EXPECT_DOUBLE_EQ(plain[15].x(), -1);

    const QPolygonF capped = taper(line, {.w0 = 2, .power = 0.8, .tip = 0.12, .roundStart = true});
    ASSERT_EQ(capped.size(), 23);
    // The cap runs from the right side around the back of the start (above it) to the left side.
    EXPECT_NEAR(capped[16].x(), -std::cos(M_PI / 8), 1e-12);
    EXPECT_NEAR(capped[19].y(), 1, 1e-12);
    EXPECT_NEAR(capped[22].x(), std::cos(M_PI / 8), 1e-12);

    const QPolygonF flared = taper(line, {.w0 = 2, .power = 1, .flare = 0.5, .flareLen = 2});
    EXPECT_DOUBLE_EQ(flared[0].x(), 1.5);
    EXPECT_TRUE(taper({{1, 1}}, {.w0 = 2}).isEmpty());
}

TEST(PolylineTest, NotchAddsOneChipAtTheStart) {
    QPainterPath notches;
    notch({{10, 0}}, notches, 2, 1);
    EXPECT_TRUE(notches.isEmpty());
    notch({{10, 0}, {10, -5}}, notches, 2, 1);
    ASSERT_EQ(notches.elementCount(), 4);  // three corners and the closing line
    EXPECT_EQ(QPointF(notches.elementAt(0)), QPointF(10 - 1.2, 0));
    EXPECT_EQ(QPointF(notches.elementAt(1)), QPointF(10, -2.3));
    EXPECT_EQ(QPointF(notches.elementAt(2)), QPointF(10 + 1.2, 0));
}

}  // namespace
}  // namespace verdany
