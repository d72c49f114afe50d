/*
 * Checks the tools that move through a film: their icons, the path of a shot over time, and what
 * is drawn into a frame. Pose tests ask a ToolShot for its place, angle, scale and alpha at a time
 * counted from the shot's own start, with y pointing up. Drawing tests render into a fresh
 * transparent context and look at the highest alpha, which tells whether anything was painted
 * without depending on exact pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/srgb_context.h"
#include "timelapse/tool_icons.h"
#include "timelapse/tool_shot.h"
#include "timelapse/tool_sprites.h"

namespace verdany::test {
namespace {

// The highest alpha of `image`, to tell whether anything was drawn.
int maxAlpha(const QImage& image) {
    // Starting from 0 makes a fully transparent image, or one with no pixels, give 0.
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) most = std::max(most, qAlpha(image.pixel(x, y)));
    return most;
}

TEST(ToolIcons, HotPointsToTheDigits) {
    EXPECT_DOUBLE_EQ(ToolIcons::shovelTip.x, 3.2884444557817343);
    EXPECT_DOUBLE_EQ(ToolIcons::shovelTip.y, 3.2884444557817343);
    EXPECT_DOUBLE_EQ(ToolIcons::axeEdge.x, 19.62857641829302);
    EXPECT_DOUBLE_EQ(ToolIcons::axeEdge.y, 11.29608042324412);
}

TEST(ToolIcons, TheOutlineAxeShowsNoHandleInsideItsHead) {
    const auto axe = ToolIcons::axe(240);
    ASSERT_TRUE(axe);
    // The head's middle, (13.6, 17.2) + (2, 0.15) turned by -0.68, lies inside the head's outline,
    // where the handle's line would pass; row 0 of the image is the top (y = 24).
    const double a = -0.68;
    // A plain rotation by a, then a shift to the head's position: x is about 15.25 and y about
    // 16.06. At 240 pixels for 24 units a unit is 10 pixels, so the pixel looked at is (152, 79).
    const double x = 13.6 + 2 * std::cos(a) - 0.15 * std::sin(a);
    const double y = 17.2 + 2 * std::sin(a) + 0.15 * std::cos(a);
    EXPECT_EQ(qAlpha(axe->pixel(int(x * 10), int((24 - y) * 10))), 0);
    // Without this a blank image would also pass the check for transparency.
    EXPECT_GT(maxAlpha(*axe), 200);
}

ToolShot walk() {
    ToolShot shot;
    shot.kind = ToolKind::shears;
    // A key is a time and a pose of position, angle, scale and alpha. The two keys differ in every
    // one of these, so a value that isn't interpolated shows up.
    shot.keys = {{0, {{0, 0}, 0, 1, 0}}, {1, {{100, 50}, 1, 2, 1}}};
    shot.away = {10, 20};
    shot.exitTime = 0.5;
    return shot;
}

TEST(ToolShotPose, EasesBetweenKeysAndHoldsBeyondThem) {
    const ToolShot shot = walk();
    struct Case {
        const char* name;
        double t;
        ToolPose pose;
    } cases[] = {
        {"before the first key", -1, {{0, 0}, 0, 1, 0}},
        {"halfway eases to half", 0.5, {{50, 25}, 0.5, 1.5, 0.5}},
        {"a quarter eases slowly", 0.25, {{15.625, 7.8125}, 0.15625, 1.15625, 0.15625}},
        {"parked after the last key", 7, {{100, 50}, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        const ToolPose p = shot.pose(c.t);
        EXPECT_NEAR(p.p.x, c.pose.p.x, 1e-9) << c.name;
        EXPECT_NEAR(p.p.y, c.pose.p.y, 1e-9) << c.name;
        EXPECT_NEAR(p.angle, c.pose.angle, 1e-9) << c.name;
        EXPECT_NEAR(p.scale, c.pose.scale, 1e-9) << c.name;
        EXPECT_NEAR(p.alpha, c.pose.alpha, 1e-9) << c.name;
    }
}

TEST(ToolShotPose, ALeavingToolFadesAndShrinksButTheGardenerKeepsItsSize) {
    ToolShot shot = walk();
    // Leaving starts at 2 and takes the exitTime of 0.5, so at 2.5 the tool has moved by the whole
    // of away, from (100, 50) to (110, 70), and its alpha has come down to 0.
    shot.leaveAt = 2;
    const ToolPose gone = shot.pose(2.5);
    EXPECT_NEAR(gone.p.x, 110, 1e-9);
    EXPECT_NEAR(gone.p.y, 70, 1e-9);
    EXPECT_NEAR(gone.scale, 2 * 0.85, 1e-9);
    EXPECT_NEAR(gone.alpha, 0, 1e-9);
    const ToolPose half = shot.pose(2.25);
    EXPECT_NEAR(half.alpha, 0.5, 1e-9);
    shot.kind = ToolKind::gardener;
    // The same moment gives a scale of 2 instead of 1.7; the kind alone decides whether the tool
    // shrinks.
    EXPECT_NEAR(shot.pose(2.5).scale, 2, 1e-9);
}

TEST(ToolShotPose, TheAxeWobblesFourTimesInItsChopWindow) {
    ToolShot shot = walk();
    // The keys hold one and the same pose, so any angle that appears comes from the wobble. The
    // kind is still shears: the chop window is what sets it off.
    shot.keys = {{0, {{0, 0}, 0, 1, 1}}, {4, {{0, 0}, 0, 1, 1}}};
    shot.chop = ToolShot::Window{0, 4};
    EXPECT_NEAR(shot.pose(0.25).angle, 0.32, 1e-9);  // the top of the first wobble
    EXPECT_NEAR(shot.pose(0.75).angle, -0.32, 1e-9);
    // Four wobbles in four seconds make one a second, so after 2 s two are complete and the angle
    // is back at 0.
    EXPECT_NEAR(shot.pose(2).angle, 0, 1e-9);
}

TEST(ToolShotPose, TheDiggingShovelAtItsKeys) {
    // The offsets scale with the size of 40: the entry point lies 1.6 and 1.2 sizes away, 64 and
    // 48, and a dig goes 0.05 and 0.18 sizes, 2 and 7.2. The times scale likewise with the
    // duration of 0.5, so 0.1 is a fifth of it.
    const ToolShot shot = ToolShot::shovel({100, 200}, 40, 0.5, 12);
    EXPECT_EQ(shot.start, 12);
    struct Case {
        const char* name;
        double t;
        Point p;
        double angle;
        double alpha;
    } cases[] = {
        {"enters from up and to the right, unseen", 0, {164, 248}, 0, 0},
        {"reaches the soil", 0.1, {100, 200}, 0, 1},
        {"digs in", 0.15, {98, 192.8}, -0.3, 1},
        {"lifts", 0.2, {100, 200}, 0.15, 1},
        {"digs again", 0.25, {98, 192.8}, -0.3, 1},
        {"rests", 0.3, {100, 200}, 0, 1},
        {"has left the way it came", 0.45, {164, 248}, 0, 0},
    };
    for (const Case& c : cases) {
        const ToolPose p = shot.pose(c.t);
        EXPECT_NEAR(p.p.x, c.p.x, 1e-9) << c.name;
        EXPECT_NEAR(p.p.y, c.p.y, 1e-9) << c.name;
        EXPECT_NEAR(p.angle, c.angle, 1e-9) << c.name;
        EXPECT_NEAR(p.alpha, c.alpha, 1e-9) << c.name;
    }
}

// Shots drawn into a small frame with real sprites.
class ToolShotDrawing : public ::testing::Test {
protected:
    QImage drawn(const ToolShot& shot, int64_t frame) {
        // A new context for each call keeps an earlier drawing from counting in the alpha.
        auto ctx = sRGBContext(200, 200, false);
        shot.draw(*ctx, frame, 10, sprites);
        return ctx->makeImage();
    }
    ToolSprites sprites{40};
};

TEST_F(ToolShotDrawing, NothingBeforeItsStartAndTheFirstPoseAtIt) {
    ToolShot shot;
    shot.kind = ToolKind::axe;
    shot.start = 5;
    shot.keys = {{0, {{100, 100}, 0, 1, 1}}, {1, {{100, 100}, 0, 1, 1}}};
    EXPECT_EQ(maxAlpha(drawn(shot, 4)), 0);
    // The start frame itself counts as time 0 of the shot, so the tool is visible at once.
    EXPECT_GT(maxAlpha(drawn(shot, 5)), 200);
}

TEST_F(ToolShotDrawing, EverySpriteAndTheRingCanBeMade) {
    for (const auto& [name, sprite] : {std::pair{"shears", sprites.shears()}, std::pair{"axe", sprites.axe()},
                                       std::pair{"shovel", sprites.shovel()},
                                       std::pair{"drop", sprites.drop()}, std::pair{"bag", sprites.bag()}}) {
        ASSERT_TRUE(sprite) << name;
        EXPECT_GT(maxAlpha(sprite->image), 200) << name;
    }
    EXPECT_EQ(sprites.ring().size(), 6u);
    // The shovel's hot spot is its blade's tip, down and to the left of the icon's centre.
    EXPECT_LT(sprites.shovel()->hot.dx, 0);
    // Below 0 means downwards here, because y grows towards the top.
    EXPECT_LT(sprites.shovel()->hot.dy, 0);
}

TEST_F(ToolShotDrawing, PouredDropsLeaveEveryFortiethOfASecondAndVanishBelowTheRim) {
    ToolShot shot;
    shot.kind = ToolKind::water;
    shot.keys = {{0, {{100, 150}, 0, 1, 1}}};
    // The window opens just before 0.3 s, which is 12 fortieths, so a drop due at that instant
    // falls inside it and doesn't hang on rounding.
    shot.pour = ToolShot::Window{0.297, 0.702};
    shot.rim = 0;
    // At 0.3 s one drop has just left the spout above the tool; the tool itself is drawn at alpha 0.
    shot.keys[0].pose.alpha = 0;
    auto ctx = sRGBContext(200, 200, false);
    shot.drawPour(*ctx, 0.3, sprites);
    EXPECT_GT(maxAlpha(ctx->makeImage()), 200);
    // Long after, every drop has fallen below the rim at 0.
    auto later = sRGBContext(200, 200, false);
    shot.drawPour(*later, 5, sprites);
    EXPECT_EQ(maxAlpha(later->makeImage()), 0);
    // Before the window opens there is nothing.
    auto early = sRGBContext(200, 200, false);
    shot.drawPour(*early, 0.29, sprites);
    EXPECT_EQ(maxAlpha(early->makeImage()), 0);
}

}  // namespace
}  // namespace verdany::test
