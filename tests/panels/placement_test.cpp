// Where floating windows stand: the screen rules, the panels beside the palette, the speech bubbles and
// the confirmations, by tables of screens that need not be attached.

#include <gtest/gtest.h>

#include <string>

#include "panels/confirm_tip.h"
#include "panels/guide_bubble.h"
#include "panels/place_beside.h"
#include "panels/screen_frames.h"

namespace verdany {
namespace {

// A main screen of 1440 × 900 points with a 30-point top bar, and a second one of 1920 × 1080 to its
// right, 100 points higher, with no bar; they leave a gap of 20 points between them.
ScreenFrames twoScreens() {
    // A Rect is x, y, width, height with y growing upwards, so a visible height of 870 from y 0
    // leaves the 30-point bar at the top. `main` is an index into the list.
    return {.screens = {{.frame = {0, 0, 1440, 900}, .visible = {0, 0, 1440, 870}},
                        {.frame = {1460, 100, 1920, 1080}, .visible = {1460, 100, 1920, 1080}}},
            .main = 0};
}

TEST(ScreenFrames, VisibleFrameAtAPointIsTheFirstScreenHoldingIt) {
    const ScreenFrames screens = twoScreens();
    // Near edges belong to a screen, far edges do not: x 1440 is already off the main screen, as 0
    // + 1440 is its end. At {2000, 50} the x fits the second screen, but its frame starts at y
    // 100, so the main screen answers.
    const struct {
        const char* name;
        Point at;
        Rect expected;
    } cases[] = {
        {"on the main screen", {700, 400}, {0, 0, 1440, 870}},
        {"on the second screen", {2000, 500}, {1460, 100, 1920, 1080}},
        {"in the gap between them: the main screen", {1450, 400}, {0, 0, 1440, 870}},
        {"below the second screen: the main screen", {2000, 50}, {0, 0, 1440, 870}},
        {"on the main screen's far edge, which is not on it", {1440, 400}, {0, 0, 1440, 870}},
        {"on the second screen's near edge", {1460, 100}, {1460, 100, 1920, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screens.visibleFrame(c.at), c.expected);
    }
}

TEST(ScreenFrames, MainVisibleFrameFallsBackToTheFirstScreenThenToAScreenAtTheOrigin) {
    ScreenFrames screens = twoScreens();
    screens.main = 1;
    EXPECT_EQ(screens.mainVisibleFrame(), (Rect{1460, 100, 1920, 1080}));
    // With no main screen named, the first in the list takes its place.
    screens.main.reset();
    EXPECT_EQ(screens.mainVisibleFrame(), (Rect{0, 0, 1440, 870}));
    // With no screens at all there is still a usable frame at the origin; its size is left open,
    // only that it is not empty.
    const Rect none = ScreenFrames{}.mainVisibleFrame();
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_GT(none.width, 0);
    EXPECT_GT(none.height, 0);
    // Unlike mainVisibleFrame, this one returns nothing when there is no screen, so a caller has
    // to handle that case.
    EXPECT_FALSE(ScreenFrames{}.visibleFrameOrMain({10, 10}));
}

TEST(ScreenFrames, ClampedToScreenKeepsEightPointsInsideTheScreenUnderTheCentre) {
    const ScreenFrames screens = twoScreens();
    // The centre picks the screen, then each edge keeps 8 points. Under the top bar: 870 - 8 - 150
    // = 712. At x 1400 with width 200 the centre is 1500, on the second screen, so x becomes 1460
    // + 8 = 1468. A rectangle too big for both sides obeys the right and top: 1440 - 8 - 1600 =
    // -168. Fractions grow outwards: 100.4 to 400.6 becomes 100 to 401, a width of 301.
    const struct {
        const char* name;
        Rect rect;
        Rect expected;
    } cases[] = {
        {"wholly inside: unchanged", {100, 200, 300, 150}, {100, 200, 300, 150}},
        {"inside, made whole points", {100.4, 200.6, 300.2, 150}, {100, 200, 301, 151}},
        {"over the left edge", {-50, 200, 300, 150}, {8, 200, 300, 150}},
        {"under the top bar", {100, 800, 300, 150}, {100, 712, 300, 150}},
        {"below the bottom", {100, -40, 300, 150}, {100, 8, 300, 150}},
        {"past the right edge, its centre still on the main screen",
         {1300, 200, 200, 100},
         {1232, 200, 200, 100}},
        {"its centre on the second screen: kept on that one", {1400, 150, 200, 100}, {1468, 150, 200, 100}},
        {"its centre in the gap: kept on the main screen", {1400, 300, 100, 100}, {1332, 300, 100, 100}},
        {"wider and taller than the screen: 8 inside the right and top, over the left and bottom",
         {-100, -100, 1600, 1000},
         {-168, -138, 1600, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screens.clampedToScreen(c.rect), c.expected);
    }
}

TEST(PlaceBeside, StandsLeftOfThePaletteUnlessTheLeftHasNoRoom) {
    const Rect visible{0, 0, 1440, 870};
    // The gap to the palette is 6 points: 1000 - 6 - 300 = 694. From a palette at 200 the left
    // would give -106, less than the 8 points required, so the right is taken: 200 + 352 + 6 =
    // 558. Exactly 8 still counts as room. The asked y is held between 8 and 870 - 8 - 200 = 662;
    // for a panel too tall the top limit wins, giving 870 - 8 - 900 = -38.
    const struct {
        const char* name;
        Rect palette;
        Size size;
        double y;
        Rect expected;
    } cases[] = {
        {"room on the left", {1000, 300, 352, 500}, {300, 200}, 400, {694, 400, 300, 200}},
        {"the palette 200 points from the left edge: to its right",
         {200, 300, 352, 500},
         {300, 200},
         400,
         {558, 400, 300, 200}},
        {"exactly 8 points to spare on the left", {314, 300, 352, 500}, {300, 200}, 400, {8, 400, 300, 200}},
        {"low: 8 points above the bottom", {1000, 0, 352, 500}, {300, 200}, -30, {694, 8, 300, 200}},
        {"high: 8 points below the top", {1000, 300, 352, 500}, {300, 200}, 700, {694, 662, 300, 200}},
        {"taller than the screen: its top stays 8 points inside",
         {1000, 0, 352, 500},
         {300, 900},
         100,
         {694, -38, 300, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeBeside(c.palette, c.size, c.y, visible), c.expected);
    }
}

TEST(GuideBubblePlace, StandsWhereItsPlaceSays) {
    const ScreenFrames screens = twoScreens();
    using Place = GuideBubble::Place;
    const Size size{420, 160};
    // On the screen, the share of the visible height gives the bubble's middle: 0.55 × 870 - 80 =
    // 398.5. Beside an area, the right side holds while the bubble ends 8 points before the edge:
    // 896 + 100 + 16 + 420 = 1432 just fits. From 1100 it would end at 1636, so it goes left: 1100
    // - 16 - 420 = 664. The pointer acts as an area without size.
    const struct {
        const char* name;
        Place at;
        Point mouse;
        Rect expected;
    } cases[] = {
        {"on the screen at 0.55 of its height", Place::screen(0.55), {}, {510, 398.5, 420, 160}},
        {"on the screen at 0.6", Place::screen(0.6), {}, {510, 442, 420, 160}},
        {"beside: 16 points right, middles level",
         Place::beside({300, 400, 100, 40}),
         {},
         {416, 340, 420, 160}},
        {"beside near the right edge: 16 points left instead",
         Place::beside({1100, 400, 100, 40}),
         {},
         {664, 340, 420, 160}},
        {"beside, just fitting 8 points from the right edge",
         Place::beside({896, 400, 100, 40}),
         {},
         {1012, 340, 420, 160}},
        {"beside on the second screen, its own edge decides",
         Place::beside({1700, 400, 100, 40}),
         {},
         {1816, 340, 420, 160}},
        {"left of: 12 points left, tops level",
         Place::leftOf({1000, 400, 100, 40}),
         {},
         {568, 280, 420, 160}},
        {"centred", Place::center({100, 100, 1000, 600}), {}, {390, 320, 420, 160}},
        {"beside the pointer", Place::pointer(), {300, 500}, {316, 420, 420, 160}},
        {"beside the pointer at the right edge", Place::pointer(), {1400, 500}, {964, 420, 420, 160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect placed = GuideBubble::placed(c.at, size, screens, c.mouse);
        // The position comes from products such as 0.55 × 870, which doubles need not hold
        // exactly; the size is expected back unchanged.
        EXPECT_NEAR(placed.x, c.expected.x, 1e-9);
        EXPECT_NEAR(placed.y, c.expected.y, 1e-9);
        EXPECT_EQ(placed.width, c.expected.width);
        EXPECT_EQ(placed.height, c.expected.height);
    }
    // Near the bottom, the screen's rule pushes the bubble up to 8 points above the visible bottom.
    const Rect low = GuideBubble::placed(Place::beside({300, 10, 100, 20}), size, screens, {});
    // Levelling the middles gives y 20 - 80 = -60, which the clamp lifts to 8; x 416 already fits.
    EXPECT_EQ(screens.clampedToScreen(low), (Rect{416, 8, 420, 160}));
}

TEST(GuideBubbleMeasures, CompactWinsOverWide) {
    // Wide changes the text width and the title size alone. With both flags set, the row equals
    // the compact one in every measure.
    const struct {
        const char* name;
        GuideBubble::Style style;
        double textWidth, titleSize, textSize, radius;
    } cases[] = {
        {"normal", {}, 380, 18, 15, 20},
        {"wide", {.wide = true}, 480, 21, 15, 20},
        {"compact", {.compact = true}, 340, 15, 12, 22},
        {"compact and wide", {.wide = true, .compact = true}, 340, 15, 12, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = GuideBubble::Measures::of(c.style);
        EXPECT_EQ(m.textWidth, c.textWidth);
        EXPECT_EQ(m.titleSize, c.titleSize);
        EXPECT_EQ(m.textSize, c.textSize);
        EXPECT_EQ(m.cornerRadius, c.radius);
    }
}

TEST(ConfirmTipPlace, StandsRightOfTheAreaUnlessTheRightHasNoRoom) {
    const ScreenFrames screens = twoScreens();
    const Size size{250, 90};
    // The margin to the top and bottom is 4 points here, not 8. Right of the area: 300 + 40 + 12 =
    // 352. From 1200 the tip would end at 1502, past 1440, so it goes left: 1200 - 12 - 250 = 938.
    // The low case would stand at 10 - 45 = -35 and is raised to 4; the high one is held at 870 -
    // 4 - 90 = 776.
    const struct {
        const char* name;
        Rect area;
        Rect expected;
    } cases[] = {
        {"12 points right, middles level", {300, 400, 40, 40}, {352, 375, 250, 90}},
        {"a point asks: beside it", {300, 400, 0, 0}, {312, 355, 250, 90}},
        {"near the right edge: 12 points left", {1200, 400, 40, 40}, {938, 375, 250, 90}},
        {"low: 4 points above the bottom", {300, 0, 40, 20}, {352, 4, 250, 90}},
        {"high: 4 points below the visible top", {300, 860, 40, 20}, {352, 776, 250, 90}},
        {"its corner in the gap: the main screen's frame", {1445, 300, 10, 10}, {1183, 260, 250, 90}},
        {"on the second screen, by its own edges", {3300, 120, 40, 10}, {3038, 104, 250, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConfirmTip::placed(c.area, size, screens), c.expected);
    }
    // With no screen at all the area itself is the frame it stays in.
    EXPECT_EQ(ConfirmTip::placed({0, 0, 600, 400}, size, ScreenFrames{}), (Rect{-262, 155, 250, 90}));
}

TEST(ConfirmTipLabel, ALongDetailWrapsWider) {
    // The limit is inclusive: 160 characters keep the narrow label, and one more widens it.
    EXPECT_EQ(ConfirmTip::labelWidth(std::string(160, 'a')), 230);
    EXPECT_EQ(ConfirmTip::labelWidth(std::string(161, 'a')), 280);
    // Characters count, not bytes: 160 accented letters are still a short detail.
    std::string accents;
    // Each "è" takes two bytes in UTF-8, so the string is 320 bytes long; a count of bytes would
    // give 280.
    for (int i = 0; i < 160; ++i) accents += "è";
    EXPECT_EQ(ConfirmTip::labelWidth(accents), 230);
    EXPECT_EQ(ConfirmTip::labelWidth(""), 230);
}

}  // namespace
}  // namespace verdany
