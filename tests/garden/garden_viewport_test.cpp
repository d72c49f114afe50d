/*
 * Checks the arithmetic of the garden's zoom and pan on plain values, with no window open. A
 * viewport holds a screen size, a zoom and a pan, and a view point is the pan plus the zoom times
 * the model point. The functions under test return a changed viewport, so a case can chain them or
 * start from any zoom and pan. Zoom stays from 1 to 8, and the pan stays where the enlarged screen
 * still covers the view.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "garden/garden_viewport.h"

namespace verdany {
namespace {

// The pan limits below follow from this size: each axis runs from size times (1 - zoom) up to 0.
// At zoom 2 that is -1440 to 0 across and -900 to 0 up.
const Size kScreen{1440, 900};

GardenViewport at(double zoom, Point pan = {}) {
    return {.screen = kScreen, .zoom = zoom, .pan = pan};
}

// The snap ends before 1.01, so the case at 1.01 must come back unchanged. Not a number needs its
// own case because every ordered comparison with it is false, which a plain clamp would let
// through.
TEST(GardenViewport, ZoomIsClampedAndSnapsToOne) {
    const struct {
        const char* name;
        double asked;
        double zoom;
    } cases[] = {
        {"below one", 0.5, 1},
        {"one", 1, 1},
        {"just above one snaps", 1.005, 1},
        {"from 1.01 it stays", 1.01, 1.01},
        {"inside", 3.5, 3.5},
        {"eight", 8, 8},
        {"above eight", 8.4, 8},
        {"not a number", std::nan(""), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(clampZoom(c.asked), c.zoom);
    }
}

// Each zoom starts from the viewport the last one left, and the list ends by zooming out. With
// this pointer the pan is 500 times (1 - zoom) across, which lies inside the limits, so clamping
// does not shift the point.
TEST(GardenViewport, ZoomingKeepsTheModelPointUnderThePointer) {
    const Point pointer{500, 300};
    GardenViewport v = at(1);
    for (double zoom : {2.0, 3.7, 8.0, 1.5}) {
        const Point before = v.toModel(pointer);
        v = zoomedAt(v, zoom, pointer);
        const Point after = v.toModel(pointer);
        EXPECT_NEAR(after.x, before.x, 1e-9) << zoom;
        EXPECT_NEAR(after.y, before.y, 1e-9) << zoom;
    }
}

TEST(GardenViewport, SnappingBackToOneReturnsThePanToTheOrigin) {
    const GardenViewport v = zoomedAt(zoomedAt(at(1), 3, {900, 700}), 1.005, {100, 100});
    EXPECT_EQ(v.zoom, 1);
    EXPECT_EQ(v.pan, (Point{0, 0}));
}

TEST(GardenViewport, ThePanKeepsTheZoomedScreenOverTheView) {
    const struct {
        const char* name;
        GardenViewport asked;
        Point pan;
    } cases[] = {
        {"zoom 1 pans nowhere", at(1, {-50, 30}), {0, 0}},
        {"zoom 2 inside", at(2, {-700, -450}), {-700, -450}},
        {"zoom 2 past the right edge", at(2, {-2000, -100}), {-1440, -100}},
        {"zoom 2 past the top", at(2, {-10, -5000}), {-10, -900}},
        {"zoom 2 past the origin", at(2, {25, 40}), {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clampedPan(c.asked).pan, c.pan);
    }
}

// Zooming multiplies by 1.12 per notch and keeps the pointer's point in place, so the pan becomes
// 720 - 720 * 1.12. A swipe adds deltaX and subtracts deltaY, then clamps: from (-10, -890) a
// swipe of (30, 20) gives (20, -910), held at (0, -900).
TEST(GardenViewport, WheelStepsZoomOrPan) {
    const Point pointer{720, 450};
    const struct {
        const char* name;
        GardenViewport from;
        WheelStep step;
        double zoom;
        Point pan;
    } cases[] = {
        {"a wheel notch zooms in by 1.12",
         at(1),
         {.precise = false, .deltaY = 1},
         1.12,
         {720 - 720 * 1.12, 450 - 450 * 1.12}},
        {"two notches back out return to one", at(1.12 * 1.12), {.precise = false, .deltaY = -2}, 1, {0, 0}},
        {"40 precise pixels with the zoom key are one notch",
         at(1),
         {.precise = true, .deltaY = 40, .zoomKey = true},
         1.12,
         {720 - 720 * 1.12, 450 - 450 * 1.12}},
        {"a wheel at zoom 8 stays at 8",
         at(8, {-5040, -3150}),
         {.precise = false, .deltaY = 3},
         8,
         {-5040, -3150}},
        {"a swipe at zoom 1 does not pan", at(1), {.precise = true, .deltaX = 30, .deltaY = 20}, 1, {0, 0}},
        {"a swipe at zoom 2 pans x with it and y against it",
         at(2, {-700, -400}),
         {.precise = true, .deltaX = 30, .deltaY = 20},
         2,
         {-670, -420}},
        {"a swipe stops at the edge",
         at(2, {-10, -890}),
         {.precise = true, .deltaX = 30, .deltaY = 20},
         2,
         {0, -900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GardenViewport v = afterWheel(c.from, c.step, pointer);
        EXPECT_NEAR(v.zoom, c.zoom, 1e-9);
        EXPECT_NEAR(v.pan.x, c.pan.x, 1e-9);
        EXPECT_NEAR(v.pan.y, c.pan.y, 1e-9);
    }
}

// Zooming in adds 0.2 and standing time adds 0.25 to a base of 0.25, so both together give 0.7.
TEST(GardenViewport, DimmingDeepensWhenZoomedInAndWhenTimeStands) {
    EXPECT_DOUBLE_EQ(dimAlpha(1, false), 0.25);
    EXPECT_DOUBLE_EQ(dimAlpha(1.5, false), 0.45);
    EXPECT_DOUBLE_EQ(dimAlpha(1, true), 0.5);
    EXPECT_DOUBLE_EQ(dimAlpha(8, true), 0.7);
}

// The step is the smallest of 1, 2, 4 and 8 that is not below the zoom, so 2.01 already needs 4.
TEST(GardenViewport, SharpnessChangesOnlyAtTwoFourAndEight) {
    const struct {
        double zoom;
        double step;
    } cases[] = {{1, 1}, {1.01, 2}, {2, 2}, {2.01, 4}, {4, 4}, {4.5, 8}, {8, 8}};
    for (const auto& c : cases) EXPECT_EQ(sharpnessStep(c.zoom), c.step) << c.zoom;
}

TEST(GardenViewport, ModelAndViewPointsMapBothWays) {
    const GardenViewport v = at(2.5, {-300, -120});
    const Point model{123, 45};
    const Point view = v.toView(model);
    EXPECT_DOUBLE_EQ(view.x, -300 + 2.5 * 123);
    EXPECT_DOUBLE_EQ(view.y, -120 + 2.5 * 45);
    EXPECT_NEAR(v.toModel(view).x, model.x, 1e-12);
    EXPECT_NEAR(v.toModel(view).y, model.y, 1e-12);
    EXPECT_EQ(v.toView(Rect{10, 20, 4, 8}), (Rect{-275, -70, 10, 20}));
}

}  // namespace
}  // namespace verdany
