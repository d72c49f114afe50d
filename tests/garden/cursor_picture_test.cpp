// The garden's cursor pictures: outlined symbols and icons with hot spots that stay on the tool's
// working point in every frame and at every pixel density.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QPainter>

#include "garden/cursor_picture.h"
#include "garden/tool_cursors.h"
#include "timelapse/tool_icons.h"

namespace verdany {
namespace {

// A solid block of `width` × `height` points.
ToolPicture block(double width, double height) {
    return {.width = width, .height = height, .draw = [width, height](BitmapContext& ctx) {
                ctx.setFillColor(Qt::black);
                ctx.fillRect(QRectF(0, 0, width, height));
            }};
}

ToolPicture square(double side) {
    return block(side, side);
}

int alphaAt(const QImage& image, QPointF points) {
    const double r = image.devicePixelRatio();
    return qAlpha(image.pixel(static_cast<int>(points.x() * r), static_cast<int>(points.y() * r)));
}

TEST(CursorPicture, AnOutlinedPictureIsTenPointsLargerAtTheScreensDensity) {
    for (const double scale : {1.0, 2.0}) {
        const std::optional<QImage> image = outlined(square(20), false, 0, 1, scale);
        ASSERT_TRUE(image) << scale;
        EXPECT_EQ(image->width(), static_cast<int>(30 * scale));
        EXPECT_EQ(image->height(), static_cast<int>(30 * scale));
        EXPECT_EQ(image->devicePixelRatio(), scale);
        // White at the centre, a dark rim just outside the square, clear in the corners.
        const QRgb centre = image->pixel(image->width() / 2, image->height() / 2);
        EXPECT_GT(qRed(centre), 240);
        EXPECT_EQ(qAlpha(centre), 255);
        const QRgb rim = image->pixel(static_cast<int>(3.9 * scale), image->height() / 2);
        EXPECT_LT(qRed(rim), 80) << "the rim is dark";
        EXPECT_GT(qAlpha(rim), 150);
        EXPECT_LT(alphaAt(*image, {0.5, 0.5}), 40);
    }
}

TEST(CursorPicture, TheShadowFallsBelowRight) {
    const std::optional<QImage> image = outlined(square(20), false, 0, 1, 1);
    ASSERT_TRUE(image);
    // Just outside the rim, below right and above left of the square.
    EXPECT_GT(alphaAt(*image, {26.5, 27.5}), alphaAt(*image, {3.5, 2.5}));
}

TEST(CursorPicture, TheScissorsHotSpotStaysOnTheBladesInEveryFrame) {
    const std::vector<CursorPicture> frames = shearsCursors(1);
    ASSERT_EQ(frames.size(), 3u);
    const QPointF centre0(frames[0].size().width() / 2, frames[0].size().height() / 2);
    const QPointF offset0 = frames[0].hot - centre0;
    EXPECT_LT(offset0.x(), 0) << "up and to the left of the centre, along the turned blades";
    EXPECT_LT(offset0.y(), 0);
    EXPECT_NEAR(std::atan2(offset0.y(), offset0.x()), 0.6 - std::numbers::pi, 1e-9);
    const double shrinks[] = {1.0, 0.94, 0.88};
    for (size_t i = 0; i < frames.size(); ++i) {
        const QPointF centre(frames[i].size().width() / 2, frames[i].size().height() / 2);
        const QPointF offset = frames[i].hot - centre;
        EXPECT_NEAR(offset.x(), offset0.x() * shrinks[i], 1e-9) << i;
        EXPECT_NEAR(offset.y(), offset0.y() * shrinks[i], 1e-9) << i;
    }
}

TEST(CursorPicture, TheSawIsHotAtTheAxesEdgeAndRepottingAtTheShovelsTip) {
    const struct {
        const char* name;
        std::vector<CursorPicture> frames;
        Point hot;
    } cases[] = {
        {"axe", sawCursors(2), ToolIcons::axeEdge},
        {"shovel", repotCursors(2), ToolIcons::shovelTip},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.frames.size(), 2u) << c.name;
        const double shrinks[] = {1.0, 0.94};
        for (size_t i = 0; i < 2; ++i) {
            const CursorPicture& f = c.frames[i];
            EXPECT_EQ(f.size(), QSizeF(38, 38)) << c.name;
            EXPECT_EQ(f.image.devicePixelRatio(), 2) << c.name;
            // Icon space is y up with its centre at (12, 12); one unit is 28/24 points.
            EXPECT_NEAR(f.hot.x(), 19 + shrinks[i] * (c.hot.x - 12) * 28 / 24, 1e-9) << c.name;
            EXPECT_NEAR(f.hot.y(), 19 - shrinks[i] * (c.hot.y - 12) * 28 / 24, 1e-9) << c.name;
        }
        // Something of the tool is drawn near its working point.
        const CursorPicture& up = c.frames[0];
        int near = 0;
        for (double dx = -3; dx <= 3; dx += 1)
            for (double dy = -3; dy <= 3; dy += 1)
                near = std::max(near, alphaAt(up.image, up.hot + QPointF(dx, dy)));
        EXPECT_GT(near, 100) << c.name;
    }
}

TEST(ToolCursors, EveryTiltFrameKeepsTheAnchorUnderThePointer) {
    // A 20 × 40 tool whose anchor, its spout, is at its top left corner.
    const Point anchor{0, 40};
    const double tilt = -std::numbers::pi / 2;
    const ToolCursors cursors(block(20, 40), anchor, tilt, 1);
    ASSERT_EQ(cursors.frames.size(), 12u);
    const QPointF hot = cursors.frames[0].hot;
    for (const CursorPicture& frame : cursors.frames) {
        EXPECT_EQ(frame.hot, hot);
        EXPECT_EQ(frame.size(), cursors.frames[0].size());
    }
    // Frame 0 is upright: the tool hangs below right of its anchor. Frame 11, turned a quarter
    // clockwise, lies to the left of it.
    const QImage& upright = cursors.frames[0].image;
    const QImage& tipped = cursors.frames[11].image;
    EXPECT_GT(alphaAt(upright, hot + QPointF(5, 5)), 200);
    EXPECT_LT(alphaAt(upright, hot + QPointF(-5, 5)), 60);
    EXPECT_GT(alphaAt(tipped, hot + QPointF(-5, 5)), 200);
    EXPECT_LT(alphaAt(tipped, hot + QPointF(5, 5)), 60);
    EXPECT_EQ(&cursors.frame(0), &cursors.frames[0]);
    EXPECT_EQ(&cursors.frame(1), &cursors.frames[11]);
    EXPECT_EQ(&cursors.frame(0.5), &cursors.frames[6]);
}

}  // namespace
}  // namespace verdany
