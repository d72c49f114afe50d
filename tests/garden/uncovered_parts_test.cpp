/*
 * Tests the two steps of reusing an already drawn picture after it shifts: uncoveredParts lists
 * the rectangles still to draw, and copyPixels moves the old pixels to their new place. The first
 * is checked by counting how often each pixel is covered, the second by reading single pixels
 * back.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QImage>

#include "garden/uncovered_parts.h"

namespace verdany {
namespace {

// The parts must cover exactly what the kept picture leaves, each pixel once.
std::vector<int> coverCount(QSize size, QRect kept, const std::vector<QRect>& parts) {
    std::vector<int> count(static_cast<size_t>(size.width() * size.height()), 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            if (kept.contains(x, y)) ++count[static_cast<size_t>(y * size.width() + x)];
            for (const QRect& part : parts)
                if (part.contains(x, y)) ++count[static_cast<size_t>(y * size.width() + x)];
        }
    return count;
}

TEST(UncoveredParts, ThePartsAndWhatIsKeptCoverThePictureOnce) {
    const QSize size(40, 30);
    // "kept" is where the old picture lands and may reach past the edges. At {-3, 7} it covers x 0
    // to 36 and y 7 to 29 of a 40 by 30 picture, which leaves a band of 7 rows above and a strip
    // of 3 columns on the right: two parts.
    const struct {
        const char* name;
        QRect kept;
        size_t parts;
    } cases[] = {
        {"kept whole", {0, 0, 40, 30}, 0},
        {"panned right: a band on the left", {20, 0, 40, 30}, 1},
        {"panned left: a band on the right", {-20, 0, 40, 30}, 1},
        {"panned up: a band below", {0, -5, 40, 30}, 1},
        {"panned down and left: a band above and one on the right", {-3, 7, 40, 30}, 2},
        {"a smaller picture in the middle", {10, 10, 5, 5}, 4},
        {"nothing kept", {50, 0, 40, 30}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QRect> parts = uncoveredParts(size, c.kept);
        EXPECT_EQ(parts.size(), c.parts);
        const QRect kept = c.kept.intersected(QRect({0, 0}, size));
        for (const int n : coverCount(size, kept, parts)) ASSERT_EQ(n, 1);
    }
    EXPECT_TRUE(uncoveredParts({0, 10}, {0, 0, 5, 5}).empty()) << "an empty picture has nothing to draw";
}

TEST(UncoveredParts, PixelsAreCopiedWhereTheyLandAndClippedAtTheEdges) {
    QImage from(3, 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) from.setPixel(x, y, qRgba(10 * x, 100 + y, 0, 255));
    QImage into(4, 4, QImage::Format_ARGB32_Premultiplied);
    into.fill(Qt::transparent);
    // Source (x, y) lands at (x + 2, y - 1): row 0 falls above the target and column 2 lands at x
    // = 4, past its right edge, so just two pixels arrive.
    copyPixels(from, into, {2, -1});
    EXPECT_EQ(into.pixel(2, 0), from.pixel(0, 1));
    EXPECT_EQ(into.pixel(3, 0), from.pixel(1, 1));
    EXPECT_EQ(qAlpha(into.pixel(1, 0)), 0) << "left of where it lands";
    EXPECT_EQ(qAlpha(into.pixel(2, 1)), 0) << "below its last row";
}

}  // namespace
}  // namespace verdany
