#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "platform/gpu_texture.h"
#include "render/render_fixtures.h"

namespace verdany::test {
namespace {

// The pixel of an image of `view` at `pxPerPt` that holds the plant point (x, y).
std::array<int, 4> at(const QImage& image, const Rect& view, double pxPerPt, double x, double y) {
    const int column = int(std::floor((x - view.x) * pxPerPt));
    const int rowFromBottom = int(std::floor((y - view.y) * pxPerPt));
    return px(image, column, image.height() - 1 - rowFromBottom);
}

void expectColor(std::array<int, 4> got, std::array<int, 4> want, int tolerance, const char* what) {
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(got[c], want[c], tolerance) << what << ", channel " << c << ": got " << got[0] << " "
                                                << got[1] << " " << got[2] << " " << got[3];
    }
}

constexpr std::array<int, 4> clear{0, 0, 0, 0};
constexpr std::array<int, 4> barkPicture{90, 70, 50, 255};
constexpr std::array<int, 4> leafPicture{40, 160, 60, 255};

using TreeRendererTest = RendererTest;

TEST_F(TreeRendererTest, WoodAndLeavesLandWhereTheScenePutsThem) {
    auto r = renderer(defaultArt());
    SceneData scene;
    scene.wood.push_back(stillWood({30, 10}, {30, 60}, 3));
    scene.leaves.push_back(stillLeaf({60, 50}, 0, 20));                  // x 60..80, y 45..55
    scene.leaves.push_back(stillLeaf({85, 10}, std::acos(-1) / 2, 20));  // x 80..90, y 10..30
    markScene(scene);
    const Rect view{0, 0, 100, 100};
    const auto image = r->image(scene, view, 1, 1, 0);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->size(), QSize(100, 100));

    expectColor(at(*image, view, 1, 30.5, 35), barkPicture, 2, "inside the wood");
    expectColor(at(*image, view, 1, 30.5, 61), barkPicture, 2, "inside the round end");
    EXPECT_EQ(at(*image, view, 1, 30.5, 80), clear) << "above the wood";
    EXPECT_EQ(at(*image, view, 1, 30.5, 5), clear) << "below the wood";
    EXPECT_EQ(at(*image, view, 1, 35.5, 35), clear) << "beside the wood";

    expectColor(at(*image, view, 1, 70.5, 50.5), leafPicture, 2, "inside the leaf");
    EXPECT_EQ(at(*image, view, 1, 57.5, 50.5), clear);
    EXPECT_EQ(at(*image, view, 1, 82.5, 50.5), clear);
    EXPECT_EQ(at(*image, view, 1, 70.5, 57.5), clear);
    expectColor(at(*image, view, 1, 85.5, 25.5), leafPicture, 2, "inside the upright leaf");
    EXPECT_EQ(at(*image, view, 1, 85.5, 5.5), clear);

    // The same scene framed elsewhere and at two pixels per point lands at the same plant points.
    const Rect moved{20, 0, 80, 80};
    const auto sharp = r->image(scene, moved, 2, 1, 0);
    ASSERT_TRUE(sharp.has_value());
    ASSERT_EQ(sharp->size(), QSize(160, 160));
    expectColor(at(*sharp, moved, 2, 30.2, 35), barkPicture, 2, "the wood, moved view");
    expectColor(at(*sharp, moved, 2, 70.2, 50.2), leafPicture, 2, "the leaf, moved view");
    EXPECT_EQ(at(*sharp, moved, 2, 34, 35), clear);
}

TEST_F(TreeRendererTest, ProgressGivesTheOldStateTheMidpointAndTheNewState) {
    auto r = renderer(defaultArt());
    SceneData scene;
    scene.wood.push_back(movingWood({20, 20}, {20, 80}, 2, {60, 0}));
    scene.leaves.push_back(movingLeaf({10, 5}, 0, 10, {60, 0}));  // x 10..20 at the start
    markScene(scene);
    r->load(scene);
    const Rect view{0, 0, 100, 100};

    for (double progress : {0.0, 0.5, 1.0}) {
        const double shift = 60 * progress;
        const auto snapshot = r->image(scene, view, 1, progress, 0);
        ASSERT_TRUE(snapshot.has_value());
        const QImage encoded = frame(*r, view, 1, progress, progress);
        EXPECT_EQ(r->framedWood(), 1);
        EXPECT_EQ(r->framedLeaves(), 1);
        for (const QImage* image : {&*snapshot, &encoded}) {
            const char* how = image == &encoded ? "encoded frame" : "snapshot";
            SCOPED_TRACE(::testing::Message() << how << " at progress " << progress);
            expectColor(at(*image, view, 1, 20.5 + shift, 50), barkPicture, 2, "wood at its place");
            for (double other : {20.5, 50.5, 80.5}) {
                if (std::abs(other - (20.5 + shift)) > 1) {
                    EXPECT_EQ(at(*image, view, 1, other, 50), clear);
                }
            }
            expectColor(at(*image, view, 1, 15.5 + shift, 5.5), leafPicture, 2, "leaf at its place");
        }
    }
}

TEST_F(TreeRendererTest, ASnapshotOnAWorkerThreadEqualsOneOnThisThread) {
    auto r = renderer(defaultArt());
    const SceneData scene = syntheticPlant(60, 100, 2, 1, 3);
    const Rect view{0, 0, 120, 120};
    const auto here = r->image(scene, view, 1, 0.4, 0);
    std::optional<QImage> there;
    std::thread([&] { there = r->image(scene, view, 1, 0.4, 0); }).join();
    ASSERT_TRUE(here.has_value() && there.has_value());
    EXPECT_EQ(maxDifference(*here, *there), 0);
}

// What moves is drawn over the cached picture at every frame, yet keeps its place in the drawing order:
// over what comes before it, under what comes after it. Thin wood shows the greenish young bark, thick wood
// the brown bark picture, and the later leaf is tinted red.
TEST_F(TreeRendererTest, TheCachedPictureWithWhatMovesOverItEqualsAFullRedraw) {
    auto r = renderer(defaultArt());
    SceneData scene;
    scene.wood.push_back(stillWood({15, 78}, {35, 78}, 4));  // before the moving piece, so under it
    for (int i = 0; i < 5; ++i) scene.wood.push_back(stillWood({10.0 + 15 * i, 5}, {14.0 + 15 * i, 60}, 2.5));
    scene.wood.push_back(movingWood({5, 60}, {60, 65}, 0.5, {10, 24}));  // thin; crosses the pieces
    scene.wood.push_back(stillWood({48, 50}, {48, 110}, 3));             // after it, so over it
    WoodInst fading = stillWood({70, 90}, {110, 100}, 3);                // only its light changes
    fading.ex.y = 0.1f;
    scene.wood.push_back(fading);
    scene.wood.push_back(movingWood({90, 20}, {90, 40}, 2, {4, 0}));  // moves, but with the slow steps
    scene.leaves.push_back(stillLeaf({30, 79}, 0, 10));               // over the moving piece
    scene.leaves.push_back(movingLeaf({85, 60}, -0.4, 12, {16, 12}));
    scene.leaves.push_back(stillLeaf({95, 66}, 0.2, 18, 0, {0.8, 0.2, 0.2}, 1));  // over the moving leaf
    markScene(scene);
    r->load(scene);

    const Rect view{0, 0, 120, 120};
    // Where the moving piece is at a progress, `x` points from the left.
    auto onMover = [](double progress, double x) {
        const double ax = 5 + 10 * progress, ay = 60 + 24 * progress;
        return ay + (x - ax) / 55 * 5;
    };
    auto greenish = [](std::array<int, 4> p) { return p[1] > p[0] + 10; };
    auto brownish = [](std::array<int, 4> p) { return p[0] > p[1] + 10 && p[1] > p[2]; };
    auto reddish = [](std::array<int, 4> p) { return p[0] > p[1] + 30; };
    for (double progress : {0.3, 0.7, 0.7}) {
        SCOPED_TRACE(::testing::Message() << "at progress " << progress);
        const QImage encoded = frame(*r, view, 1.5, progress, progress);
        EXPECT_EQ(r->framedWood(), 1) << "the piece moving 4 points lags by under a pixel at each slow step";
        EXPECT_EQ(r->framedLeaves(), 1);
        const auto full = r->image(scene, view, 1.5, progress, 0);
        ASSERT_TRUE(full.has_value());
        // The two may differ only at the edge of a later part over the moving one, where that part covers
        // less than half a pixel.
        int off = 0;
        for (int y = 0; y < encoded.height(); ++y)
            for (int x = 0; x < encoded.width(); ++x) {
                const auto a = px(encoded, x, y);
                const auto b = px(*full, x, y);
                int d = 0;
                for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(a[c] - b[c]));
                off += d > 1;
            }
        EXPECT_LE(off, 30);
        for (const QImage* image : {&encoded, &*full}) {
            const char* how = image == &encoded ? "frame" : "snapshot";
            EXPECT_TRUE(greenish(at(*image, view, 1.5, 20, onMover(progress, 20)))) << how << ": the mover";
            EXPECT_TRUE(brownish(at(*image, view, 1.5, 48.2, onMover(progress, 48.2))))
                << how << ": the later piece over the mover";
            EXPECT_TRUE(reddish(at(*image, view, 1.5, 99.9, 66.9))) << how << ": the later leaf";
        }
        if (progress == 0.7) {
            EXPECT_TRUE(greenish(at(encoded, view, 1.5, 25.2, 78))) << "the mover over the earlier piece";
            expectColor(at(encoded, view, 1.5, 36, onMover(progress, 36)), leafPicture, 3,
                        "the leaf over it");
        }
    }
    EXPECT_EQ(r->cachePasses(), 2) << "the second frame at 0.7 reuses the cached picture";
    EXPECT_EQ(r->cachePicturesMade(), 1);
}

TEST_F(TreeRendererTest, WhatIsDrawnAtEveryFrameFollowsThePixelSizeAndTheSlowSteps) {
    auto r = renderer(defaultArt());
    SceneData scene;
    scene.wood.push_back(movingWood({10, 10}, {10, 20}, 1, {3, 0}));
    scene.wood.push_back(movingWood({30, 10}, {30, 20}, 1, {20, 0}));
    scene.wood.push_back(stillWood({50, 10}, {50, 20}, 1));
    scene.leaves.push_back(movingLeaf({10, 40}, 0, 8, {6, 0}));
    scene.leaves.push_back(stillLeaf({40, 40}, 0, 8));
    markScene(scene);
    r->load(scene);
    struct Row {
        const char* name;
        Rect view;
        double pxPerPt;
        double steps;
        int64_t wood;
        int64_t leaves;
    };
    const Row rows[] = {
        {"one pixel per point, twelve steps", {0, 0, 100, 100}, 1, 12, 1, 0},
        {"four pixels per point", {0, 0, 25, 25}, 4, 12, 1, 1},
        {"four steps at four pixels per point", {0, 0, 25, 25}, 4, 4, 2, 1},
        {"eight pixels per point", {0, 0, 12.5, 12.5}, 8, 12, 2, 1},
        {"no slow steps", {0, 0, 100, 100}, 1, 0, 2, 1},
    };
    for (const Row& row : rows) {
        const int64_t passes = r->cachePasses();
        frame(*r, row.view, row.pxPerPt, 0.5, 0.5, row.steps);
        EXPECT_EQ(r->framedWood(), row.wood) << row.name;
        EXPECT_EQ(r->framedLeaves(), row.leaves) << row.name;
        EXPECT_EQ(r->cachePasses(), passes + 1) << row.name << ": a new view or split draws the picture anew";
    }
}

TEST_F(TreeRendererTest, TheCacheIsRedrawnForANewSlowFractionAndRemadeForANewFrame) {
    auto r = renderer(defaultArt());
    SceneData scene;
    scene.wood.push_back(stillWood({10, 10}, {10, 40}, 2));
    markScene(scene);
    r->load(scene);
    const Rect view{0, 0, 50, 50};
    frame(*r, view, 1, 0.5, 0.2);
    frame(*r, view, 1, 0.6, 0.2);
    EXPECT_EQ(r->cachePasses(), 1) << "only the growth fraction changed";
    frame(*r, view, 1, 0.6, 0.4);
    EXPECT_EQ(r->cachePasses(), 2);
    EXPECT_EQ(r->cachePicturesMade(), 1) << "a new slow fraction keeps the picture";
    frame(*r, Rect{1, 0, 50, 50}, 1, 0.6, 0.4);
    EXPECT_EQ(r->cachePicturesMade(), 2) << "a new view makes a new picture";
    frame(*r, Rect{0, 0, 25, 25}, 2, 0.6, 0.4);
    EXPECT_EQ(r->cachePicturesMade(), 3) << "new pixels per point make a new picture";
    r->load(scene);
    EXPECT_FALSE(r->cacheValid());
    EXPECT_NE(r->cachedPicture(), nullptr) << "loading keeps the picture";
    frame(*r, Rect{0, 0, 25, 25}, 2, 0.6, 0.4);
    EXPECT_EQ(r->cachePicturesMade(), 3);
    EXPECT_EQ(r->cachePasses(), 5);
    r->dropCache();
    EXPECT_EQ(r->cachedPicture(), nullptr);
    EXPECT_EQ(r->gpuBytes().texture, 0u);
}

// Most of a plant changes by under a pixel in a cycle: that part is drawn at the start and the end of
// the cycle and faded between the two, what moves a few pixels is drawn at each slow step over the fade,
// and what moves more at each frame; every frame still looks like the whole scene drawn at its fraction.
TEST_F(TreeRendererTest, WhatChangesByUnderAPixelIsDrawnTwiceACycleAndFadedBetween) {
    auto r = renderer(defaultArt());
    SceneData scene;
    WoodInst darkening = stillWood({10, 10}, {10, 90}, 3);  // only its light changes
    darkening.ex.y = 0.05f;
    scene.wood.push_back(darkening);
    scene.wood.push_back(stillWood({30, 10}, {30, 90}, 3));              // the same all through the cycle
    scene.wood.push_back(movingWood({50, 10}, {50, 60}, 2, {4, 0}));     // a few pixels: at each slow step
    scene.wood.push_back(movingWood({52, 90}, {60, 110}, 1, {0.5, 0}));  // under a pixel: faded
    scene.leaves.push_back(movingLeaf({70, 20}, 0.3, 12, {16, 40}));     // every frame
    WoodInst fadingOut = stillWood({90, 10}, {90, 70}, 3);
    fadingOut.ex.w = 0;
    scene.wood.push_back(fadingOut);
    markScene(scene);
    r->load(scene);

    const Rect view{0, 0, 120, 120};
    for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        SCOPED_TRACE(::testing::Message() << "at " << p);
        const QImage drawn = frame(*r, view, 1, p, p);
        EXPECT_EQ(r->steppedWood(), 1);
        EXPECT_EQ(r->framedLeaves(), 1);
        const auto whole = r->image(scene, view, 1, p, 0);
        ASSERT_TRUE(whole.has_value());
        // Light and opacity change linearly, so their fade differs from a drawing by its rounding alone;
        // the antialiased edge of the piece that moves half a point is faded, not moved, and so is off by
        // at most a quarter of its coverage while it is on its way.
        int offColour = 0;
        int offEdge = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const auto a = px(drawn, x, y);
                const auto b = px(*whole, x, y);
                int d = 0;
                for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(a[c] - b[c]));
                const bool onTheEdge = x >= 49 && x <= 63 && y <= 120 - 87 && y >= 120 - 113;
                int& worst = onTheEdge ? offEdge : offColour;
                worst = std::max(worst, d);
            }
        EXPECT_LE(offColour, 2);
        EXPECT_LE(offEdge, 64);
    }
    EXPECT_EQ(r->fadePasses(), 2) << "the still part at the start and at the end of the cycle";
    EXPECT_EQ(r->cachePasses(), 5) << "a fade and what steps, at each slow step";

    frame(*r, view, 1, 0.5, 0.5);
    EXPECT_EQ(r->fadePasses(), 4) << "a cycle played again draws both ends again";
    r->load(scene);
    frame(*r, view, 1, 0.1, 0.1);
    EXPECT_EQ(r->fadePasses(), 6) << "a new scene draws both ends again";
    frame(*r, Rect{0, 0, 60, 60}, 2, 0.1, 0.1);
    EXPECT_EQ(r->steppedWood(), 1) << "at two pixels a point, 4 points are 8 pixels";
    EXPECT_EQ(r->framedWood(), 0);
    EXPECT_EQ(r->fadePasses(), 8) << "a new view draws both ends again";
}

// A frame that would draw the still pictures of its plant finds them drawn ahead, by the renderer itself
// or by a twin that took the scene before the cycle began, and shows exactly what it would have shown.
TEST_F(TreeRendererTest, StillPicturesDrawnAheadGiveTheSameFrame) {
    SceneData scene;
    scene.wood.push_back(stillWood({30, 10}, {30, 90}, 3));
    scene.wood.push_back(movingWood({50, 10}, {50, 60}, 2, {4, 0}));
    scene.wood.push_back(movingWood({52, 90}, {60, 110}, 1, {0.5, 0}));
    scene.leaves.push_back(movingLeaf({70, 20}, 0.3, 12, {16, 40}));
    WoodInst fadingOut = stillWood({90, 10}, {90, 70}, 3);
    fadingOut.ex.w = 0;
    scene.wood.push_back(fadingOut);
    markScene(scene);
    const Rect view{0, 0, 120, 120};
    const TreeRenderer::Frame at{.view = view,
                                 .pxPerPt = 1,
                                 .progress = 0.3,
                                 .slowProgress = 0.25,
                                 .slowSteps = 12,
                                 .now = appEpoch()};

    auto plain = renderer(defaultArt());
    plain->load(scene);
    const QImage want = frame(*plain, view, 1, 0.3, 0.25);

    auto r = renderer(defaultArt());
    std::unique_ptr<TreeRenderer> twin = r->twin();
    struct Case {
        const char* name;
        TreeRenderer* drawer;
        double aheadProgress;
    };
    for (const Case& row : {Case{"the renderer itself", r.get(), 0.3}, Case{"a twin", twin.get(), 0}}) {
        SCOPED_TRACE(row.name);
        TreeRenderer& drawer = *row.drawer;
        drawer.load(scene);
        EXPECT_TRUE(drawer.needsStill(120, 120, at));
        TreeRenderer::Frame ahead = at;
        ahead.progress = row.aheadProgress;
        ahead.slowProgress = row.aheadProgress;
        auto commands = shared->makeCommandBuffer();
        int drawn = 0;
        while (drawn < 3 && drawer.drawAhead(*commands, 120, 120, ahead)) ++drawn;
        commands->commit();
        commands->waitUntilCompleted();
        EXPECT_EQ(drawn, 2) << "the end and the start, one a call";
        EXPECT_FALSE(drawer.needsStill(120, 120, at));
        const int64_t passes = drawer.fadePasses();
        EXPECT_EQ(maxDifference(frame(drawer, view, 1, 0.3, 0.25), want), 0);
        EXPECT_EQ(drawer.fadePasses(), passes) << "the frame only blends the pictures drawn ahead";
        EXPECT_FALSE(drawer.needsStill(
            120, 120, {.view = view, .pxPerPt = 1, .progress = 0.35, .slowProgress = 0.25, .slowSteps = 12}))
            << "the same slow step draws nothing";
        EXPECT_TRUE(drawer.needsStill(
            60, 60, {.view = view, .pxPerPt = 0.5, .progress = 0.3, .slowProgress = 0.25, .slowSteps = 12}))
            << "another pixel size draws the pictures anew";
    }
}

// A plant that does not change in its cycle, as one just loaded, is drawn once for the cycle and each of
// its frames is the whole scene drawn at once, to the bit.
TEST_F(TreeRendererTest, AStillSceneIsDrawnOnceAndShowsExactlyItsSnapshot) {
    auto r = renderer(defaultArt());
    SceneData scene = syntheticPlant(60, 100, 3, 1, 5);
    for (WoodInst& w : scene.wood) {
        w.ab0 = w.ab1;
        w.r = f4(w.r.z, w.r.w, w.r.z, w.r.w);
        w.arc = f4(w.arc.z, w.arc.w, w.arc.z, w.arc.w);
        w.ex = f4(w.ex.y, w.ex.y, w.ex.w, w.ex.w);
        w.color.x = w.color.y;
    }
    for (LeafInst& l : scene.leaves) {
        l.p = f4(l.p.z, l.p.w, l.p.z, l.p.w);
        l.ang = f4(l.ang.y, l.ang.y, l.ang.w, l.ang.w);
        l.tilt = f4(l.tilt.y, l.tilt.y, l.tilt.w, l.tilt.w);
        l.c0 = l.c1;
        l.fall.z = l.fall.w;
    }
    markScene(scene);
    r->load(scene);
    const Rect view{0, 0, 120, 120};
    const auto whole = r->image(scene, view, 1.5, 1, 0);
    ASSERT_TRUE(whole.has_value());
    for (double p : {0.5, 1.0}) {
        const QImage drawn = frame(*r, view, 1.5, p, p);
        EXPECT_EQ(maxDifference(drawn, *whole), 0) << "at " << p;
    }
    EXPECT_EQ(r->fadePasses(), 1);
    EXPECT_EQ(r->steppedWood() + r->steppedLeaves() + r->framedWood() + r->framedLeaves(), 0);
}

// The garden draws a plant whole and then only the strips a pan uncovers, each in a target of its own:
// each strip shows what the whole frame shows there.
TEST_F(TreeRendererTest, AStripOfTheViewShowsWhatTheWholeFrameShowsThere) {
    auto r = renderer(defaultArt());
    const SceneData scene = syntheticPlant(60, 100, 3, 1, 7);
    r->load(scene);
    const Rect view{0, 0, 120, 120};
    const double pxPerPt = 1.5;
    const QImage whole = frame(*r, view, pxPerPt, 0.4, 0.4);
    const Rect strips[] = {{0, 0, 120, 20}, {100, 0, 20, 120}, {0, 100, 120, 20}};
    for (const Rect& strip : strips) {
        SCOPED_TRACE(::testing::Message() << "strip at " << strip.x << ", " << strip.y);
        const QImage part = frame(*r, strip, pxPerPt, 0.4, 0.4);
        ASSERT_EQ(part.size(), QSize(int(strip.width * pxPerPt), int(strip.height * pxPerPt)));
        const int left = int(strip.x * pxPerPt);
        const int top = int((view.height - strip.maxY()) * pxPerPt);
        EXPECT_EQ(maxDifference(part, whole.copy(left, top, part.width(), part.height())), 0);
    }
}

TEST_F(TreeRendererTest, WithoutWoodOrWithWoodHiddenOnlyTheLeavesAreDrawnInOnePass) {
    auto r = renderer(defaultArt());
    SceneData leavesOnly;
    leavesOnly.leaves.push_back(stillLeaf({10, 10}, 0, 20));
    markScene(leavesOnly);
    r->load(leavesOnly);
    const Rect view{0, 0, 40, 40};
    QImage image = frame(*r, view, 1, 0.5);
    expectColor(at(image, view, 1, 20.5, 10.5), leafPicture, 2, "the leaf");
    EXPECT_EQ(r->cachedPicture(), nullptr);
    EXPECT_EQ(r->cachePasses(), 0);

    SceneData both = leavesOnly;
    both.wood.push_back(stillWood({30, 0}, {30, 40}, 3));
    markScene(both);
    r->load(both);
    r->skipWood = true;
    image = frame(*r, view, 1, 0.5);
    EXPECT_EQ(at(image, view, 1, 30.5, 30), clear);
    expectColor(at(image, view, 1, 20.5, 10.5), leafPicture, 2, "the leaf");
    EXPECT_EQ(r->cachePasses(), 0);

    r->skipWood = false;
    r->skipLeaves = true;
    image = frame(*r, view, 1, 0.5);
    expectColor(at(image, view, 1, 30.5, 30), barkPicture, 2, "the wood");
    EXPECT_EQ(at(image, view, 1, 20.5, 10.5), clear);
    const auto snapshot = r->image(both, view, 1, 1, 0);
    EXPECT_EQ(at(*snapshot, view, 1, 20.5, 10.5), clear) << "snapshots hide leaves too";
}

// A rosette leaf is drawn by the wood stage in its own colour, not as bark; it goes with the leaves when
// they are hidden and stays when the wood is.
TEST_F(TreeRendererTest, RosetteLeavesShowTheirOwnColourAndHideWithTheLeaves) {
    auto r = renderer(defaultArt());
    SceneData scene;
    scene.wood.push_back(stillWood({10, 5}, {10, 35}, 3));
    WoodInst strap = stillWood({30, 5}, {30, 35}, 3, 1.0);
    strap.misc.x = float(woodRibbon);
    strap.color = f4(0.2, 0.6, 0.2, 0);
    scene.wood.push_back(strap);
    markScene(scene);
    const Rect view{0, 0, 40, 40};
    auto green = [](std::array<int, 4> p) { return p[3] == 255 && p[1] > p[0] + 60 && p[1] > p[2] + 60; };

    const auto both = r->image(scene, view, 1, 1, 0);
    ASSERT_TRUE(both.has_value());
    expectColor(at(*both, view, 1, 10.5, 20), barkPicture, 2, "the wood");
    EXPECT_TRUE(green(at(*both, view, 1, 30.5, 20))) << "the leaf in its own colour";
    r->skipLeaves = true;
    const auto bare = r->image(scene, view, 1, 1, 0);
    expectColor(at(*bare, view, 1, 10.5, 20), barkPicture, 2, "the wood, leaves hidden");
    EXPECT_EQ(at(*bare, view, 1, 30.5, 20), clear) << "the leaf hidden with the leaves";

    r->load(scene);
    QImage image = frame(*r, view, 1, 0.5);
    expectColor(at(image, view, 1, 10.5, 20), barkPicture, 2, "a frame without leaves");
    EXPECT_EQ(at(image, view, 1, 30.5, 20), clear);
    r->skipLeaves = false;
    r->skipWood = true;
    r->dropCache();
    image = frame(*r, view, 1, 0.5);
    EXPECT_EQ(at(image, view, 1, 10.5, 20), clear) << "the wood hidden";
    EXPECT_TRUE(green(at(image, view, 1, 30.5, 20))) << "the leaf stays with the wood hidden";
}

TEST_F(TreeRendererTest, ThinWoodShowsThePlainBarkColourAndThickWoodThePhotograph) {
    SpeciesArt art = defaultArt();
    art.bark = solidBark(QColor(0, 0, 200));
    auto r = renderer(art);
    SceneData scene;
    scene.wood.push_back(stillWood({5, 2}, {5, 18}, 0.65));   // 1.3 points across
    scene.wood.push_back(stillWood({15, 2}, {15, 18}, 1.9));  // 3.8 points across
    const Rect view{0, 0, 20, 20};
    const auto image = r->image(scene, view, 8, 1, 0);
    ASSERT_TRUE(image.has_value());
    // The plain colour of a 1.3 point piece: young bark moved 1/12 of the way to old, in full light.
    const Look look = testLook();
    const double t = (1.3 - 0.8) / 6;
    auto byte = [](double v) { return int(std::lround(v * 255)); };
    const std::array<int, 4> plain{byte(look.barkYoung.r + t * (look.barkOld.r - look.barkYoung.r)),
                                   byte(look.barkYoung.g + t * (look.barkOld.g - look.barkYoung.g)),
                                   byte(look.barkYoung.b + t * (look.barkOld.b - look.barkYoung.b)), 255};
    expectColor(at(*image, view, 8, 5.05, 10), plain, 2, "1.3 points: plain bark colour");
    expectColor(at(*image, view, 8, 15.05, 10), (std::array<int, 4>{0, 0, 200, 255}), 2, "3.8 points: photo");

    // Without a bark picture the thick piece shows the old bark colour.
    SpeciesArt bare = defaultArt();
    bare.bark = QImage();
    const auto plainImage = renderer(bare)->image(scene, view, 8, 1, 0);
    expectColor(at(*plainImage, view, 8, 15.05, 10),
                (std::array<int, 4>{byte(look.barkOld.r), byte(look.barkOld.g), byte(look.barkOld.b), 255}),
                2, "no bark picture");
}

TEST_F(TreeRendererTest, LeafLooks) {
    SpeciesArt art;
    art.sprites.push_back(solidSprite(40, 20, QColor(128, 128, 128), 0.6f));
    auto r = renderer(art);
    const Rect view{0, 0, 40, 20};
    auto leafPixel = [&](LeafInst leaf) {
        SceneData scene;
        scene.leaves.push_back(leaf);
        return at(*r->image(scene, view, 1, 1, 0), view, 1, 20.5, 10.5);
    };
    const RGB tint{0.2, 0.6, 0.2};
    const auto plain = leafPixel(stillLeaf({0, 10}, 0, 40, 0, tint, 0));
    expectColor(plain, (std::array<int, 4>{128, 128, 128, 255}), 1, "untinted");

    // Fully tinted: the tint's hue at the picture's luminosity.
    const auto tinted = leafPixel(stillLeaf({0, 10}, 0, 40, 0, tint, 1));
    const double l = 128 / 255.0;
    const double shift = l - (0.3 * tint.r + 0.59 * tint.g + 0.11 * tint.b);
    expectColor(tinted,
                (std::array<int, 4>{int(std::lround((tint.r + shift) * 255)),
                                    int(std::lround((tint.g + shift) * 255)),
                                    int(std::lround((tint.b + shift) * 255)), 255}),
                2, "tinted");

    // A dried-out leaf (thirst edge 2) is a sixth darker; a fresh one keeps its colour.
    LeafInst dry = stillLeaf({0, 10}, 0, 40, 0, tint, 0);
    dry.fall.z = dry.fall.w = 2;
    expectColor(leafPixel(dry), (std::array<int, 4>{109, 109, 109, 255}), 2, "dry");

    LeafInst tiny = stillLeaf({0, 10}, 0, 0.01, 0, tint, 0);
    EXPECT_EQ(leafPixel(tiny), clear) << "a leaf of 0.01 points is invisible";
    LeafInst faded = stillLeaf({0, 10}, 0, 40, 0, tint, 0);
    faded.tilt.w = 0;
    EXPECT_EQ(leafPixel(faded), clear) << "opacity 0 at the end";
}

TEST_F(TreeRendererTest, SnapshotsOfEmptyOrAbsurdViewsAreNone) {
    auto r = renderer(defaultArt());
    SceneData scene;
    scene.wood.push_back(stillWood({1, 1}, {1, 5}, 1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        Rect view;
        double pxPerPt;
    };
    const Row rows[] = {
        {"narrower than half a pixel", {0, 0, 0.4, 10}, 1},
        {"no height", {0, 0, 10, 0}, 1},
        {"negative width", {0, 0, -10, 10}, 1},
        {"no pixels per point", {0, 0, 10, 10}, 0},
        {"not a number", {0, 0, nan, 10}, 1},
        {"infinite", {0, 0, 10, 10}, inf},
        {"beyond any texture", {0, 0, 1e12, 10}, 1},
    };
    for (const Row& row : rows)
        EXPECT_FALSE(r->image(scene, row.view, row.pxPerPt, 1, 0).has_value()) << row.name;
    EXPECT_TRUE(r->image(scene, {0, 0, 0.6, 10}, 1, 1, 0).has_value()) << "rounds to one pixel";
}

TEST_F(TreeRendererTest, StatsCountFramesAndGpuTimeAndAreTakenOnce) {
    auto r = renderer(defaultArt());
    SceneData scene;
    scene.wood.push_back(stillWood({10, 10}, {10, 40}, 2));
    markScene(scene);
    r->load(scene);
    frame(*r, {0, 0, 50, 50}, 1, 0.5);
    frame(*r, {0, 0, 50, 50}, 1, 0.6);
    const auto taken = r->takeStats();
    EXPECT_EQ(taken.frames, 2);
    EXPECT_GE(taken.gpuMs, 0);
    const auto again = r->takeStats();
    EXPECT_EQ(again.frames, 0);
    EXPECT_EQ(again.gpuMs, 0);
}

TEST_F(TreeRendererTest, GpuBytesFollowLoadAndUnload) {
    auto r = renderer(defaultArt());
    SceneData scene;
    scene.wood.push_back(movingWood({10, 10}, {10, 40}, 2, {5, 0}));
    scene.wood.push_back(stillWood({30, 10}, {30, 40}, 2));
    scene.leaves.push_back(stillLeaf({20, 20}, 0, 10));
    markScene(scene);
    r->load(scene);
    auto bytes = r->gpuBytes();
    EXPECT_EQ(bytes.full, 2 * sizeof(WoodInst) + sizeof(LeafInst));
    EXPECT_EQ(bytes.buffers, bytes.full) << "the moving and still ones are parted at the first frame";
    EXPECT_EQ(bytes.texture, 0u);
    frame(*r, {0, 0, 50, 50}, 1, 0.5);
    bytes = r->gpuBytes();
    EXPECT_EQ(bytes.buffers, bytes.full + 2 * sizeof(uint32_t)) << "one moving and one still piece";
    EXPECT_EQ(bytes.texture, 2 * 50u * 50u * 8u)
        << "the cached picture and the still part's end picture, each with its drawing order";
    scene.wood[1].ex.y = 0.2f;
    r->load(scene);
    frame(*r, {0, 0, 50, 50}, 1, 0.5);
    EXPECT_EQ(r->gpuBytes().texture, 3 * 50u * 50u * 8u) << "a still part whose light changes has two ends";
    frame(*r, {0, 0, 50, 50}, 1, 1);
    EXPECT_EQ(r->gpuBytes().texture, 50u * 50u * 8u)
        << "at the end of its cycle only the cached picture stays";
    r->unload();
    bytes = r->gpuBytes();
    EXPECT_EQ(bytes.buffers + bytes.full + bytes.texture, 0u);
    const QImage empty = frame(*r, {0, 0, 50, 50}, 1, 0.5);
    EXPECT_EQ(at(empty, {0, 0, 50, 50}, 1, 10.5, 20), clear) << "an unloaded renderer draws nothing";
}

// A film draws its frames from the loaded scene into targets it keeps, leaving unshaded whatever a later
// leaf covers wholly: each frame is the snapshot of the scene, to the byte, whether leaves cover wood,
// leaves cover leaves wholly or only in part, or faded leaves let what lies under them show.
TEST_F(TreeRendererTest, FilmFramesAreTheSnapshotsOfTheLoadedScene) {
    SpeciesArt art = defaultArt();
    // A second picture, opaque in the middle and fading to nothing at its ends.
    SpritePicture soft = solidSprite(40, 20, QColor(200, 180, 40));
    for (int x = 0; x < 40; ++x) {
        const int alpha = std::min(255, std::min(x, 39 - x) * 32);
        for (int y = 0; y < 20; ++y)
            soft.img.setPixelColor(x, y, QColor(qPremultiply(qRgba(200, 180, 40, alpha))));
    }
    art.sprites.push_back(soft);
    auto faded = [](LeafInst leaf, double opacity) {
        leaf.tilt = f4(1, 1, opacity, opacity);
        return leaf;
    };
    auto thirsty = [](LeafInst leaf) {
        leaf.fall.z = leaf.fall.w = 0.8f;
        return leaf;
    };
    struct Row {
        const char* name;
        SceneData scene;
    };
    std::vector<Row> rows;
    rows.push_back({"a plant of many leaves", syntheticPlant(60, 100, 3, 1, 5)});
    rows.push_back({"a whole leaf over wood and over a soft leaf",
                    {.wood = {stillWood({40, 10}, {40, 90}, 6)},
                     .leaves = {stillLeaf({20, 50}, 0, 40, 1), stillLeaf({25, 52}, 0, 40)}}});
    rows.push_back(
        {"soft and faded leaves over a whole one",
         {.wood = {stillWood({40, 10}, {40, 90}, 6)},
          .leaves = {stillLeaf({20, 50}, 0, 40), stillLeaf({22, 53}, 0, 40, 1),
                     faded(stillLeaf({30, 48}, 0.4, 40), 0.5), thirsty(stillLeaf({15, 60}, -0.3, 40))}}});
    rows.push_back(
        {"leaves moving over each other",
         {.wood = {movingWood({30, 10}, {30, 90}, 4, {30, 0})},
          .leaves = {movingLeaf({10, 40}, 0, 40, {40, 0}), movingLeaf({60, 45}, 0, 40, {-40, 0})}}});
    // Two moments in one frame size, then another size, which makes the kept targets anew.
    struct Frame {
        Rect view;
        double pxPerPt;
        double progress;
    };
    const Frame frames[] = {
        {{0, 0, 120, 120}, 1.5, 0.5}, {{0, 0, 120, 120}, 1.5, 1.0}, {{10, 0, 100, 110}, 1.0, 0.3}};
    auto r = renderer(art);
    for (Row& row : rows) {
        markScene(row.scene);
        r->load(row.scene);
        for (const Frame& f : frames) {
            const auto snapshot = r->image(row.scene, f.view, f.pxPerPt, f.progress, 0);
            const auto drawn = r->frameImage(f.view, f.pxPerPt, f.progress, 0);
            ASSERT_TRUE(snapshot.has_value() && drawn.has_value()) << row.name;
            EXPECT_EQ(maxDifference(*drawn, *snapshot), 0) << row.name << " at " << f.progress;
        }
    }
}

}  // namespace
}  // namespace verdany::test
