#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <thread>

#include "platform/gpu_command_buffer.h"
#include "platform/gpu_device.h"
#include "platform/gpu_texture.h"
#include "render/camera3d.h"
#include "render/mesh_fixtures.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/render_fixtures.h"
#include "render/texture_files.h"

namespace verdany::test {
namespace {

constexpr double pi = std::numbers::pi;

// Clip-space x, y and depth of `p` under a column-major matrix.
Vec3 project(const std::array<float, 16>& m, const Vec3& p) {
    auto row = [&](int r) {
        return m[size_t(r)] * p.x + m[size_t(4 + r)] * p.y + m[size_t(8 + r)] * p.z + m[size_t(12 + r)];
    };
    return {row(0), row(1), row(2)};
}

TEST(Camera3D, AxesAreARightHandedOrthonormalFrame) {
    for (const double yaw : {0.0, 0.7, pi / 2, -2.0}) {
        for (const double pitch : {0.0, 0.17, -0.5}) {
            Camera3D camera;
            camera.yaw = yaw;
            camera.pitch = pitch;
            const auto [right, up, back] = camera.axes();
            EXPECT_NEAR(right.length(), 1, 1e-12);
            EXPECT_NEAR(up.length(), 1, 1e-12);
            EXPECT_NEAR(right.dot(up), 0, 1e-12);
            EXPECT_NEAR((right.cross(up) - back).length(), 0, 1e-12);
        }
    }
    const auto front = Camera3D{}.axes();
    EXPECT_NEAR(front.back.z, std::cos(0.17), 1e-12) << "by default the viewer is in front, a little above";
}

TEST(Camera3D, TheMatrixCentresTheTargetAndPutsNearerPointsInFront) {
    Camera3D camera{0.4, 0.2, {10, 50, -3}, 2};
    const auto m = camera.matrix(400, 300, 1.5, 80);
    const auto [right, up, back] = camera.axes();
    const Vec3 centre = project(m, camera.target);
    EXPECT_NEAR(centre.x, 0, 1e-5);
    EXPECT_NEAR(centre.y, 0, 1e-5);
    EXPECT_NEAR(centre.z, 0.5, 1e-6);
    // Half the target's width is 400 / (2 x 1.5 x 2) points.
    EXPECT_NEAR(project(m, camera.target + right * (400 / 6.0)).x, 1, 1e-5);
    EXPECT_NEAR(project(m, camera.target + up * (300 / 6.0)).y, 1, 1e-5);
    const double nearer = project(m, camera.target + back * 80).z;
    const double farther = project(m, camera.target - back * 80).z;
    EXPECT_LT(nearer, 0.5);
    EXPECT_GT(farther, 0.5);
    EXPECT_GT(nearer, 0) << "the scene sphere stays inside the depth range";
    EXPECT_LT(farther, 1);
}

TEST(Camera3D, TheDesktopCameraKeepsTheBaseWhereItIs) {
    const Rect view{100, 40, 300, 200};
    const Vec3 base{180, 50, 0};
    for (const double yaw : {0.0, 0.9, pi / 2, pi}) {
        const Camera3D camera = Camera3D::screen(view, base, yaw);
        EXPECT_EQ(camera.pitch, 0);
        EXPECT_EQ(camera.zoom, 1);
        const Vec3 at = project(camera.matrix(300, 200, 1, 100), base);
        EXPECT_NEAR(at.x, (180 - 250) / 150.0, 1e-5) << yaw;
        EXPECT_NEAR(at.y, (50 - 140) / 100.0, 1e-5) << yaw;
    }
}

TEST(Camera3D, FramingNeverZoomsBelowAHundredth) {
    GrowthModel small = solidPlant();
    const Plant3DMesh tiny(small, nullptr, nullptr, true, PhotoKit{});
    GrowthModel big = solidPlant();
    add3(big, std::nullopt, {0, 0, 0}, {0, 1e6, 0}, false, 2);
    big.nodes[0].stub = true;
    const Plant3DMesh huge(big, nullptr, nullptr, true, PhotoKit{});
    const struct {
        const char* name;
        const Plant3DMesh& mesh;
        Size size;
        double margin;
        double zoom;
    } rows[] = {
        {"a tiny mesh fills the size", tiny, {100, 100}, 10, 40},  // a radius and a height of at least 1
        {"a huge mesh in a small size", huge, {100, 100}, 10, 0.01},
        {"a margin wider than the size", tiny, {10, 10}, 20, 0.01},
        {"no size at all", tiny, {0, 0}, 0, 0.01},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Camera3D camera = Camera3D::framing(row.mesh, row.size, row.margin, 0.3, 0);
        EXPECT_NEAR(camera.zoom, row.zoom, 1e-9);
        EXPECT_EQ(camera.target, row.mesh.center);
        EXPECT_EQ(camera.yaw, 0.3);
    }
}

// The pixels of `a` with a channel outside the range that channel takes in the 3 x 3 pixels about the
// same place in `b`, by more than `tolerance`: what a picture moved by under a pixel never shows.
int64_t beyondNeighbours(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) return a.width() * a.height();
    int64_t beyond = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const std::array<int, 4> at = px(a, x, y);
            std::array<int, 4> low{255, 255, 255, 255};
            std::array<int, 4> high{0, 0, 0, 0};
            for (int v = std::max(y - 1, 0); v <= std::min(y + 1, b.height() - 1); ++v)
                for (int u = std::max(x - 1, 0); u <= std::min(x + 1, b.width() - 1); ++u) {
                    const std::array<int, 4> near = px(b, u, v);
                    for (size_t c = 0; c < 4; ++c) {
                        low[c] = std::min(low[c], near[c]);
                        high[c] = std::max(high[c], near[c]);
                    }
                }
            bool out = false;
            for (size_t c = 0; c < 4; ++c)
                out = out || at[c] < low[c] - tolerance || at[c] > high[c] + tolerance;
            beyond += out ? 1 : 0;
        }
    return beyond;
}

class Plant3DRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        shared = GpuShared::shared();
        ASSERT_NE(shared, nullptr) << "the 3D pipelines need an OpenGL 4.5 core context";
        SpeciesArt art;
        art.bark = solidBark(QColor(90, 70, 50));
        art.sprites.push_back(solidSprite(40, 20, QColor(40, 160, 60)));
        renderer = Plant3DRenderer::make(shared, testLook(), {20, 0}, GpuShared::makeTextures(art));
        ASSERT_NE(renderer, nullptr);
    }

    static std::shared_ptr<const Plant3DMesh> mesh(const GrowthModel& m, const Plant3DPast* past = nullptr) {
        return std::make_shared<const Plant3DMesh>(m, nullptr, past, true, plainKit(1));
    }

    // A trunk up from (50, 10) with a branch to the right, both cut, and leaves on both.
    static GrowthModel plant(double width = 7) {
        GrowthModel m = solidPlant(test::plainSpecies(true), {50, 10});
        const int64_t trunk = add3(m, std::nullopt, {50, 10, 0}, {50, 60, 0}, false, width);
        const int64_t branch = add3(m, trunk, {50, 40, 0}, {80, 50, 0}, true, width - 0.5);
        m.nodes[size_t(trunk)].stub = true;
        m.nodes[size_t(branch)].stub = true;
        m.nodes[size_t(trunk)].leafUntil = m.nodes[size_t(branch)].leafUntil = 100;
        return m;
    }

    QImage snapshot(const std::shared_ptr<const Plant3DMesh>& m, double progress, double yaw = 0) {
        renderer->setMesh(m);
        const Rect view{0, 0, 100, 100};
        const auto image = renderer->image(Camera3D::screen(view, {50, 10, 0}, yaw), {100, 100}, 1, progress);
        EXPECT_TRUE(image.has_value());
        return image.value_or(QImage());
    }

    // A trunk, seen from the front, with leaves; `branched`, also with a leafy branch behind it and one in
    // front of it, each across it.
    static GrowthModel crossed(bool branched) {
        GrowthModel m = solidPlant(test::plainSpecies(true), {50, 10});
        chain(m, std::nullopt, {50, 10, 0}, 5, 14, 0, 12);
        std::vector<int64_t> nodes{0, 1, 2, 3, 4};
        if (branched) {
            nodes.push_back(add3(m, 1, {75, 30, -15}, {25, 34, -15}, true, 5));
            nodes.push_back(add3(m, 3, {25, 55, 15}, {75, 50, 15}, true, 5));
        }
        for (const int64_t i : nodes) m.nodes[size_t(i)].leafUntil = 100;
        return m;
    }

    // The mesh of the cycle in which the trunk, standing as it was, grows its two branches.
    static std::shared_ptr<const Plant3DMesh> crossing() {
        const auto old = mesh(crossed(false));
        GrowthModel later = crossed(true);
        later.cycle += 1;
        return mesh(later, &old->past);
    }

    // One frame of `r` into a new target of `size` pixels at one pixel per point.
    QImage frame(Plant3DRenderer& r, const Camera3D& camera, double progress, QSize size = {100, 100},
                 double pxPerPt = 1) {
        GpuTextureDesc desc;
        desc.width = size.width();
        desc.height = size.height();
        desc.renderTarget = true;
        auto target = GpuTexture::make(desc);
        auto commands = shared->makeCommandBuffer();
        EXPECT_TRUE(target && commands);
        if (!target || !commands) return {};
        r.encode(*commands, *target, camera, pxPerPt, progress);
        commands->commit();
        commands->waitUntilCompleted();
        return GpuShared::readImage(*target).value_or(QImage());
    }

    // The same frame drawn from the whole mesh.
    QImage whole(Plant3DRenderer& r, const Camera3D& camera, double progress, QSize size = {100, 100}) {
        return r.frameImage(camera, {double(size.width()), double(size.height())}, 1, progress)
            .value_or(QImage());
    }

    // A renderer like the fixture's with `samples` per pixel of a frame.
    std::unique_ptr<Plant3DRenderer> another(int samples) const {
        SpeciesArt art;
        art.bark = solidBark(QColor(90, 70, 50));
        art.sprites.push_back(solidSprite(40, 20, QColor(40, 160, 60)));
        return Plant3DRenderer::make(shared, testLook(), {20, 0}, GpuShared::makeTextures(art),
                                     {.samples = samples});
    }

    GpuShared* shared = nullptr;
    std::unique_ptr<Plant3DRenderer> renderer;
};

TEST_F(Plant3DRendererTest, WithoutAMeshAFrameIsTransparent) {
    GpuTextureDesc desc;
    desc.width = desc.height = 16;
    desc.renderTarget = true;
    auto target = GpuTexture::make(desc);
    ASSERT_NE(target, nullptr);
    QImage opaque(16, 16, QImage::Format_RGBA8888_Premultiplied);
    opaque.fill(Qt::red);
    ASSERT_TRUE(target->upload(opaque));
    auto commands = shared->makeCommandBuffer();
    renderer->encode(*commands, *target, Camera3D{}, 1, 1);
    commands->commit();
    commands->waitUntilCompleted();
    const QImage image = GpuShared::readImage(*target).value_or(QImage());
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
    EXPECT_EQ(renderer->takeStats().frames, 1);
    EXPECT_EQ(renderer->takeStats().frames, 0);
}

TEST_F(Plant3DRendererTest, SnapshotsUnderAPixelOrAbsurdlyLargeAreNone) {
    renderer->setMesh(mesh(plant()));
    EXPECT_FALSE(renderer->image(Camera3D{}, {0.4, 10}, 1, 1));
    EXPECT_FALSE(renderer->image(Camera3D{}, {10, 0.4}, 1, 1));
    EXPECT_FALSE(renderer->image(Camera3D{}, {1e9, 10}, 1, 1));
    EXPECT_FALSE(renderer->image(Camera3D{}, {std::nan(""), 10}, 1, 1));
    const auto one = renderer->image(Camera3D{}, {0.6, 0.6}, 1, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), QSize(1, 1));
    EXPECT_GE(renderer->lastGPUms(), 0);
}

// The desktop camera: the base stays at its place, a branch to the right shows on the left from behind.
TEST_F(Plant3DRendererTest, TheCameraTurnsThePlantAboutItsBase) {
    const auto m = mesh(plant());
    const QImage front = snapshot(m, 1, 0);
    const QImage back = snapshot(m, 1, pi);
    for (const QImage* image : {&front, &back}) {
        EXPECT_EQ(qAlpha(image->pixel(50, 70)), 255) << "the trunk";
        EXPECT_EQ(qAlpha(image->pixel(50, 97)), 0) << "below the base";
        EXPECT_EQ(qAlpha(image->pixel(50, 20)), 0) << "above the cut trunk";
    }
    EXPECT_EQ(qAlpha(front.pixel(75, 52)), 255);
    EXPECT_EQ(qAlpha(front.pixel(25, 52)), 0);
    EXPECT_EQ(qAlpha(back.pixel(25, 52)), 255);
    EXPECT_EQ(qAlpha(back.pixel(75, 52)), 0);
}

// The next mesh morphs from the previous one: at 0 it shows the old plant, at 1 the new one.
TEST_F(Plant3DRendererTest, MorphingStartsAtTheOldMeshAndEndsAtTheNew) {
    const GrowthModel thin = plant(7);
    const auto old = mesh(thin);
    GrowthModel thick = plant(10.5);
    thick.cycle += 1;
    const auto next = mesh(thick, &old->past);
    const auto still = mesh(thick);

    const QImage was = snapshot(old, 1);
    const QImage starts = snapshot(next, 0);
    const QImage ends = snapshot(next, 1);
    const QImage now = snapshot(still, 1);
    EXPECT_LE(maxDifference(was, starts), 2);
    EXPECT_LE(maxDifference(ends, now), 2);
    EXPECT_GT(maxDifference(was, now), 100) << "the plant did change";
    // Fractions out of range are clamped.
    EXPECT_LE(maxDifference(snapshot(next, -1), starts), 0);
    EXPECT_LE(maxDifference(snapshot(next, 3), ends), 0);
}

// An uploaded mesh is drawn from its GPU buffers alone, as the whole mesh is, from the morph's start
// (a ribbon-free plant with leaves hidden too) to its end; the renderer keeps only the measures.
TEST_F(Plant3DRendererTest, AnUploadedMeshDrawsAsTheWholeOneAndKeepsOnlyItsMeasures) {
    const auto old = mesh(plant(7));
    GrowthModel thick = plant(10.5);
    thick.cycle += 1;
    const auto next = mesh(thick, &old->past);
    for (const bool hidden : {false, true}) {
        renderer->skipLeaves = hidden;
        for (const double progress : {0.0, 0.5, 1.0}) {
            const QImage whole = snapshot(next, progress);
            renderer->uploadMesh(*next);
            const auto uploaded =
                renderer->image(Camera3D::screen({0, 0, 100, 100}, {50, 10, 0}, 0), {100, 100}, 1, progress);
            ASSERT_TRUE(uploaded.has_value());
            EXPECT_EQ(*uploaded, whole) << "progress " << progress << (hidden ? ", leaves hidden" : "");
        }
    }
    const Plant3DMesh& kept = *renderer->mesh();
    EXPECT_TRUE(kept.woodVertices.empty() && kept.woodIndices.empty() && kept.leaves.empty());
    EXPECT_TRUE(kept.past.axes.empty() && kept.past.leaves.empty());
    EXPECT_EQ(kept.ribbonIndices, next->ribbonIndices);
    EXPECT_EQ(kept.screenBounds(0.3), next->screenBounds(0.3));
    EXPECT_EQ(kept.center, next->center);
    EXPECT_EQ(kept.radius, next->radius);
}

// A mesh uploaded on a thread that has ended since, with its context, draws from those buffers as one
// uploaded on the drawing thread does.
TEST_F(Plant3DRendererTest, AMeshUploadedOnAnotherThreadDrawsAsOneUploadedHere) {
    const auto next = mesh(plant(10.5));
    const Camera3D camera = Camera3D::screen({0, 0, 100, 100}, {50, 10, 0}, 0);
    renderer->uploadMesh(*next);
    const auto here = renderer->image(camera, {100, 100}, 1, 0.5);
    ASSERT_TRUE(here.has_value());
    std::shared_ptr<const Plant3DRenderer::MeshBuffers> buffers;
    std::thread([&] { buffers = Plant3DRenderer::upload(*next); }).join();
    ASSERT_NE(buffers, nullptr);
    renderer->setMesh(nullptr);
    renderer->adoptMesh(*buffers, *next);
    const auto there = renderer->image(camera, {100, 100}, 1, 0.5);
    ASSERT_TRUE(there.has_value());
    EXPECT_EQ(*there, *here);
    EXPECT_TRUE(renderer->mesh()->woodVertices.empty() && renderer->mesh()->leaves.empty());
}

// A mesh uploaded on another thread comes parted there for the pixel its renderer draws at, and its frames
// on the way through a cycle fade as those of the mesh parted by the renderer itself; parts made for
// another pixel are made again.
TEST_F(Plant3DRendererTest, AMeshPartedOnAnotherThreadFadesAsOnePartedHere) {
    if (renderer->samples() != 1) GTEST_SKIP() << "a GPU draws every frame whole";
    // The trunk's middle also widens, by a point: more than half of the plant moves by more than half a
    // point, less than half by more than a point.
    GrowthModel later = crossed(true);
    later.nodes[3].width += 1;
    later.cycle += 1;
    const auto widening = mesh(later, &mesh(crossed(false))->past);
    const Camera3D camera = Camera3D::screen({0, 0, 100, 100}, {50, 10, 0}, 0);
    const struct {
        const char* name;
        std::optional<double> drawnAt;  // pixels per point of a frame before the mesh comes
        double partedFor;
    } rows[] = {
        {"a renderer that has drawn nothing", std::nullopt, Plant3DRenderer::firstPartPixel},
        {"the pixel of the renderer's last frame", 0.5, 2},
        {"another pixel than it", std::nullopt, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Plant3DRenderer> here = another(1);
        std::unique_ptr<Plant3DRenderer> there = another(1);
        ASSERT_TRUE(here && there);
        const double pxPerPt = row.drawnAt.value_or(1);
        for (Plant3DRenderer* r : {here.get(), there.get()}) {
            r->setMesh(widening);
            if (row.drawnAt) frame(*r, camera, 0.5, {100, 100}, pxPerPt);
        }
        const int64_t passes = here->endPasses();
        std::shared_ptr<const Plant3DRenderer::MeshBuffers> buffers;
        std::thread([&] { buffers = Plant3DRenderer::upload(*widening, row.partedFor); }).join();
        ASSERT_NE(buffers, nullptr);
        here->setMesh(widening);
        there->adoptMesh(*buffers, *widening);
        const QImage parted = frame(*here, camera, 0.5, {100, 100}, pxPerPt);
        EXPECT_EQ(frame(*there, camera, 0.5, {100, 100}, pxPerPt), parted);
        EXPECT_EQ(here->endPasses(), passes + 1) << "faded";
        EXPECT_EQ(there->endPasses(), here->endPasses());
        EXPECT_EQ(there->framedPieces(), here->framedPieces());
    }
}

// A twin draws the still part's ends ahead on the thread that builds the mesh; the renderer that adopts
// them draws its first frame on the way through the cycle from them, as from ends of its own, when that
// frame looks at the mesh as they were drawn for, and draws its own otherwise.
TEST_F(Plant3DRendererTest, EndsDrawnAheadServeTheFirstFrameThatLooksAsTheyDid) {
    if (renderer->samples() != 1) GTEST_SKIP() << "a GPU draws every frame whole";
    const auto crossingMesh = crossing();
    const Rect view{0, 0, 100, 100};
    const Camera3D camera = Camera3D::screen(view, crossingMesh->base, crossingMesh->yaw);
    const Plant3DRenderer::Sight sight{view, 100, 100, 1, std::nullopt};
    const struct {
        const char* name;
        std::optional<Plant3DRenderer::Sight> sight;
        std::function<void(Plant3DRenderer&)> change;
        bool served;
    } rows[] = {
        {"the frame's sight", sight, [](Plant3DRenderer&) {}, true},
        {"no sight", std::nullopt, [](Plant3DRenderer&) {}, false},
        {"turned since", Plant3DRenderer::Sight{view, 100, 100, 1, 0.4}, [](Plant3DRenderer&) {}, false},
        {"another window", Plant3DRenderer::Sight{{0, 0, 120, 100}, 120, 100, 1, std::nullopt},
         [](Plant3DRenderer&) {}, false},
        {"leaves hidden since", sight, [](Plant3DRenderer& r) { r.skipLeaves = true; }, false},
        {"another shade since", sight, [](Plant3DRenderer& r) { r.setVisualShade(0.1); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Plant3DRenderer> here = another(1);
        std::unique_ptr<Plant3DRenderer> there = another(1);
        ASSERT_TRUE(here && there);
        std::unique_ptr<Plant3DRenderer> twin = there->twin();
        std::shared_ptr<const Plant3DRenderer::MeshBuffers> buffers;
        std::thread([&] {
            buffers = twin->uploadAhead(*crossingMesh, row.sight);
            twin.reset();
        }).join();
        ASSERT_NE(buffers, nullptr);
        EXPECT_EQ(buffers->ends.has_value(), row.sight.has_value());
        here->setMesh(crossingMesh);
        there->adoptMesh(*buffers, *crossingMesh);
        row.change(*here);
        row.change(*there);
        const QImage own = frame(*here, camera, 0.5);
        EXPECT_EQ(frame(*there, camera, 0.5), own);
        EXPECT_EQ(here->endPasses(), 1);
        EXPECT_EQ(there->endPasses(), row.served ? 0 : 1);
    }
}

TEST_F(Plant3DRendererTest, ACameraLookingNowhereLooksAtTheMesh) {
    const auto m = mesh(plant());
    renderer->setMesh(m);
    Camera3D lost{0.3, 0.1, {std::numeric_limits<double>::infinity(), 0, 0}, 1};
    Camera3D centred = lost;
    centred.target = m->center;
    const auto a = renderer->image(lost, {64, 64}, 1, 1);
    const auto b = renderer->image(centred, {64, 64}, 1, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(maxDifference(*a, *b), 0);
    EXPECT_EQ(qAlpha(a->pixel(32, 32)), 255);
}

TEST_F(Plant3DRendererTest, SkippingLeavesLeavesOutTheRibbonsAndTheQuads) {
    auto count = [](const QImage& image) {
        int64_t n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
        return n;
    };
    for (const bool rosette : {true, false}) {
        SCOPED_TRACE(rosette ? "ribbons" : "quads");
        const GrowthModel m = rosette ? rosettePlant(3) : grownPlant(test::plainSpecies(true), 30);
        const auto made = mesh(m);
        ASSERT_TRUE(rosette ? made->ribbonIndices.upper > made->ribbonIndices.lower : !made->leaves.empty());
        renderer->setMesh(made);
        const Camera3D camera = Camera3D::framing(*made, {64, 64}, 2, 0, 0);
        renderer->skipLeaves = false;
        const auto full = renderer->image(camera, {64, 64}, 1, 1);
        renderer->skipLeaves = true;
        const auto bare = renderer->image(camera, {64, 64}, 1, 1);
        renderer->skipLeaves = false;
        ASSERT_TRUE(full && bare);
        EXPECT_GT(count(*bare), 0) << "the wood stays";
        EXPECT_LT(count(*bare), count(*full) * 0.8);
    }
}

// A software rasterizer draws frames with one sample per pixel, where a GPU takes four; the two frames
// show the same plant, and wood thinner than a pixel still draws an unbroken line.
TEST_F(Plant3DRendererTest, FramesOfOneSampleShowThePlantOfFourAndKeepThinWoodWhole) {
    EXPECT_EQ(renderer->samples(), shared->device->rendersInSoftware() ? 1 : 4);
    SpeciesArt art;
    art.bark = solidBark(QColor(90, 70, 50));
    art.sprites.push_back(solidSprite(40, 20, QColor(40, 160, 60)));
    auto one =
        Plant3DRenderer::make(shared, testLook(), {20, 0}, GpuShared::makeTextures(art), {.samples = 1});
    auto four =
        Plant3DRenderer::make(shared, testLook(), {20, 0}, GpuShared::makeTextures(art), {.samples = 4});
    ASSERT_TRUE(one && four);
    EXPECT_EQ(one->samples(), 1);
    EXPECT_EQ(four->samples(), 4);

    GpuTextureDesc desc;
    desc.width = desc.height = 100;
    desc.renderTarget = true;
    auto frameOf = [&](Plant3DRenderer& r, const std::shared_ptr<const Plant3DMesh>& m, const Rect& view,
                       double pxPerPt) {
        auto target = GpuTexture::make(desc);
        r.setMesh(m);
        auto commands = shared->makeCommandBuffer();
        r.encode(*commands, *target, Camera3D::screen(view, {50, 10, 0}, 0), pxPerPt, 1);
        commands->commit();
        commands->waitUntilCompleted();
        return GpuShared::readImage(*target).value_or(QImage());
    };
    const auto made = mesh(plant());
    const QImage a = frameOf(*one, made, {0, 0, 100, 100}, 1);
    const QImage b = frameOf(*four, made, {0, 0, 100, 100}, 1);
    ASSERT_FALSE(a.isNull() || b.isNull());
    int64_t differ = 0, covered = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            covered += qAlpha(b.pixel(x, y)) > 0;
            differ += (qAlpha(a.pixel(x, y)) > 127) != (qAlpha(b.pixel(x, y)) > 127);
        }
    EXPECT_GT(covered, 500);
    EXPECT_LT(differ, covered / 10) << "the same plant, but for the edges";

    // Seen at a quarter of a pixel per point, a twig 350 points long to the left runs over 87 columns,
    // rising 35 points, y = 30 + (50 - x) / 10; a quarter of a pixel thick, it would break into dashes.
    GrowthModel m = plant();
    const int64_t twig = add3(m, 0, {50, 30, 0}, {-300, 65, 0}, true, 1);
    m.nodes[size_t(twig)].stub = true;
    const Rect far{-350, 0, 400, 400};
    const QImage thin = frameOf(*one, mesh(m), far, 0.25);
    for (int column = 20; column <= 80; ++column) {
        const double x = far.x + (column + 0.5) / 0.25;
        const double row = (far.maxY() - (30 + (50 - x) / 10)) * 0.25;
        int wood = 0;
        for (int r = int(row) - 2; r <= int(row) + 2; ++r) wood += qAlpha(thin.pixel(column, r)) > 127;
        EXPECT_GT(wood, 0) << "column " << column;
    }
}

TEST_F(Plant3DRendererTest, FrameImagesAreTheFramesReadIntoPixelsKeptWhileNobodyHoldsThem) {
    const auto made = mesh(plant());
    renderer->setMesh(made);
    const Rect view{0, 0, 100, 100};
    const Camera3D camera = Camera3D::screen(view, {50, 10, 0}, 0);
    GpuTextureDesc desc;
    desc.width = desc.height = 100;
    desc.renderTarget = true;
    auto target = GpuTexture::make(desc);
    auto commands = shared->makeCommandBuffer();
    renderer->encode(*commands, *target, camera, 1, 1);
    commands->commit();
    commands->waitUntilCompleted();
    const QImage frame = GpuShared::readImage(*target).value_or(QImage());
    ASSERT_FALSE(frame.isNull());

    std::optional<QImage> first = renderer->frameImage(camera, {100, 100}, 1, 1);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, frame) << "a frame image is the frame of the renderer's samples";
    const uchar* pixels = first->constBits();
    first.reset();
    const std::optional<QImage> again = renderer->frameImage(camera, {100, 100}, 1, 0);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->constBits(), pixels) << "read into the pixels let go";
    const std::optional<QImage> held = renderer->frameImage(camera, {100, 100}, 1, 1);
    ASSERT_TRUE(held.has_value());
    EXPECT_NE(held->constBits(), again->constBits()) << "a picture still held is left as it is";
    EXPECT_EQ(*held, frame);
    const std::optional<QImage> wider = renderer->frameImage(camera, {120, 100}, 1, 1);
    ASSERT_TRUE(wider.has_value());
    EXPECT_EQ(wider->size(), QSize(120, 100));
}

TEST_F(Plant3DRendererTest, RenderersForTheSpeciesComeFromItsKit) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    const GrowthModel m = plant();
    auto made = Plant3DRenderer::make(m);
    ASSERT_NE(made, nullptr);
    const Plant3DMesh still(m, nullptr, nullptr, false);
    const auto image = still.image({0, 0, 100, 100}, 1, m.species, m.form());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(100, 100));
    EXPECT_EQ(qAlpha(image->pixel(50, 70)), 255);
}

// The still part's ends hold for one sight of one mesh: whatever changes the picture, or a cycle played
// again, draws them anew, and the frame still shows the whole mesh as it is now.
TEST_F(Plant3DRendererTest, TheStillPartsEndsAreDrawnAgainForAnotherSight) {
    if (renderer->samples() != 1) GTEST_SKIP() << "a GPU draws every frame whole";
    const auto crossingMesh = crossing();
    const Camera3D front = Camera3D::screen({0, 0, 100, 100}, {50, 10, 0}, 0);
    struct Sight {
        Camera3D camera;
        QSize size{100, 100};
    };
    const struct {
        const char* name;
        std::function<void(Plant3DRenderer&, Sight&)> change;
        bool anew;
    } rows[] = {
        {"the same sight", [](Plant3DRenderer&, Sight&) {}, false},
        {"turned", [](Plant3DRenderer&, Sight& sight) { sight.camera.yaw = 0.4; }, true},
        {"another shade", [](Plant3DRenderer& r, Sight&) { r.setVisualShade(0.1); }, true},
        {"leaves hidden", [](Plant3DRenderer& r, Sight&) { r.skipLeaves = true; }, true},
        {"a wider frame",
         [](Plant3DRenderer&, Sight& sight) {
             sight.size = {130, 100};
         },
         true},
        {"the next mesh", [&](Plant3DRenderer& r, Sight&) { r.setMesh(crossingMesh); }, true},
        {"the cycle played again", [this](Plant3DRenderer& r, Sight& sight) { frame(r, sight.camera, 1); },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Plant3DRenderer> r = another(1);
        ASSERT_NE(r, nullptr);
        r->setMesh(crossingMesh);
        Sight sight{front};
        frame(*r, sight.camera, 0.3);
        ASSERT_EQ(r->endPasses(), 1);
        row.change(*r, sight);
        const QImage faded = frame(*r, sight.camera, 0.6, sight.size);
        EXPECT_EQ(r->endPasses(), row.anew ? 2 : 1);
        EXPECT_EQ(beyondNeighbours(faded, whole(*r, sight.camera, 0.6, sight.size), 8), 0);
    }
}

// Only frames on the way through a cycle fade, on a software rasterizer, when the still part is most of
// the plant and was parted for a pixel no larger than the frame's: every other frame draws the whole mesh.
TEST_F(Plant3DRendererTest, FramesFadeOnlyOnTheWayAndWhereMostOfThePlantIsStill) {
    const auto crossingMesh = crossing();
    GrowthModel thicker = crossed(false);
    for (Node& n : thicker.nodes) n.width = 16;
    thicker.cycle += 1;
    const auto widening = mesh(thicker, &mesh(crossed(false))->past);
    const Camera3D camera = Camera3D::screen({0, 0, 100, 100}, {50, 10, 0}, 0);
    const bool software = shared->device->rendersInSoftware();
    const struct {
        const char* name;
        int samples;
        std::shared_ptr<const Plant3DMesh> mesh;
        double progress;
        double pxPerPt;
        bool fades;
        bool wholeFrames = false;
    } rows[] = {
        {"on the way", 1, crossingMesh, 0.5, 1, true},
        {"on the way with whole frames asked for", 1, crossingMesh, 0.5, 1, false, true},
        {"at the cycle's start", 1, crossingMesh, 0, 1, false},
        {"at the cycle's end", 1, crossingMesh, 1, 1, false},
        {"a fraction that is no number", 1, crossingMesh, std::nan(""), 1, false},
        {"four samples a pixel", 4, crossingMesh, 0.5, 1, false},
        {"a trunk that widens moves most of the plant", 1, widening, 0.5, 1, false},
        {"a pixel smaller than the mesh was parted for", 1, crossingMesh, 0.5, 2, false},
        {"a pixel larger than it", 1, crossingMesh, 0.5, 0.5, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Plant3DRenderer> r = another(row.samples);
        ASSERT_NE(r, nullptr);
        r->setWholeFrames(row.wholeFrames);
        r->setMesh(row.mesh);
        const QImage drawn = frame(*r, camera, row.progress, {100, 100}, row.pxPerPt);
        EXPECT_EQ(r->endPasses() > 0, row.fades && software);
        if (row.fades) continue;
        const auto full =
            r->frameImage(camera, {100 / row.pxPerPt, 100 / row.pxPerPt}, row.pxPerPt, row.progress);
        ASSERT_TRUE(full.has_value());
        EXPECT_EQ(drawn, *full) << "the whole mesh";
    }
    // A mesh that comes after a frame of a smaller pixel is parted for that pixel.
    std::unique_ptr<Plant3DRenderer> r = another(1);
    r->setMesh(crossingMesh);
    frame(*r, camera, 0.5, {100, 100}, 2);
    r->setMesh(crossingMesh);
    frame(*r, camera, 0.5, {100, 100}, 2);
    EXPECT_EQ(r->endPasses(), software ? 1 : 0);
}

// Whole frames are switched on and off while a mesh uploaded alone is shown: on, the passage's parts and
// ends go and frames on the way draw the whole mesh; off, the next one on the way parts the mesh again
// from its buffers and fades as before.
TEST_F(Plant3DRendererTest, WholeFramesLetThePassageGoAndFramesFadeAgainOnceSwitchedOff) {
    if (renderer->samples() != 1) GTEST_SKIP() << "a GPU draws every frame whole";
    const Camera3D camera = Camera3D::screen({0, 0, 100, 100}, {50, 10, 0}, 0);
    std::unique_ptr<Plant3DRenderer> r = another(1);
    ASSERT_NE(r, nullptr);
    r->uploadMesh(*crossing());
    frame(*r, camera, 0.3);
    ASSERT_EQ(r->endPasses(), 1);
    const struct {
        const char* name;
        bool wholeFrames;
        int64_t endPasses;
    } steps[] = {
        {"switched on", true, 1},
        {"still on", true, 1},
        {"switched off", false, 2},
        {"off", false, 2},
    };
    double progress = 0.3;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        progress += 0.1;
        r->setWholeFrames(step.wholeFrames);
        const QImage drawn = frame(*r, camera, progress);
        EXPECT_EQ(r->endPasses(), step.endPasses);
        const QImage full = whole(*r, camera, progress);
        if (step.wholeFrames) {
            EXPECT_EQ(drawn, full);
        } else {
            EXPECT_EQ(beyondNeighbours(drawn, full, 8), 0);
        }
    }
}

// Most of a plant stands still in a cycle while the rest moves: on a software rasterizer frames on the
// way draw the still trunk at the cycle's ends only and shade just the branches that move, behind and in
// front of it as the whole mesh shows them; the frame at the cycle's end is the whole mesh's.
TEST_F(Plant3DRendererTest, FramesOnTheWayShadeWhatMovesOverTheStillPartsFadedEnds) {
    if (renderer->samples() != 1) GTEST_SKIP() << "a GPU draws every frame whole";
    const auto crossingMesh = crossing();
    renderer->setMesh(crossingMesh);
    const Camera3D camera = Camera3D::screen({0, 0, 100, 100}, {50, 10, 0}, 0);
    const QImage end = frame(*renderer, camera, 1);
    const int64_t everything = renderer->framedPieces();
    EXPECT_EQ(end, whole(*renderer, camera, 1));
    for (const double progress : {0.25, 0.5, 0.9}) {
        SCOPED_TRACE(progress);
        const QImage faded = frame(*renderer, camera, progress);
        EXPECT_LT(renderer->framedPieces(), everything / 2);
        const QImage full = whole(*renderer, camera, progress);
        EXPECT_EQ(beyondNeighbours(faded, full, 8), 0);
        EXPECT_GT(maxDifference(faded, end), 100) << "the branches are on their way";
    }
    EXPECT_EQ(renderer->endPasses(), 1) << "the still part's ends serve the whole cycle";
    EXPECT_EQ(frame(*renderer, camera, 1), end);
}

// Once the driver has let go of what it binned for the frames drawn so far, the next frames draw the
// same pictures: on the way through the cycle from the still part's ends drawn before, and at its end.
TEST_F(Plant3DRendererTest, FramesAfterTheDriverLetTheDrawnScenesGoAreTheSame) {
    const Camera3D camera = Camera3D::screen({0, 0, 100, 100}, {50, 10, 0}, 0);
    for (const double progress : {0.5, 1.0}) {
        SCOPED_TRACE(progress);
        std::unique_ptr<Plant3DRenderer> r = another(1);
        ASSERT_NE(r, nullptr);
        r->setMesh(crossing());
        const QImage before = frame(*r, camera, progress);
        shared->device->releaseDrawnScenes();
        EXPECT_EQ(frame(*r, camera, progress), before);
    }
}

// A plant whose passage has ended lets go of what only the frames on the way need: its next frame draws
// what it drew before, and a passage played again on the same mesh parts it as before, from its buffers
// when the renderer keeps no vertices, and fades its ends drawn anew; however the renderer holds the mesh.
TEST_F(Plant3DRendererTest, AfterThePassageIsLetGoItsFramesDrawAsBefore) {
    if (renderer->samples() != 1) GTEST_SKIP() << "a GPU draws every frame whole";
    const auto crossingMesh = crossing();
    const Camera3D camera = Camera3D::screen({0, 0, 100, 100}, {50, 10, 0}, 0);
    const struct {
        const char* name;
        std::function<void(Plant3DRenderer&)> hold;
    } rows[] = {
        {"kept whole", [&](Plant3DRenderer& r) { r.setMesh(crossingMesh); }},
        {"uploaded", [&](Plant3DRenderer& r) { r.uploadMesh(*crossingMesh); }},
        {"adopted",
         [&](Plant3DRenderer& r) {
             const auto buffers = Plant3DRenderer::upload(*crossingMesh);
             ASSERT_NE(buffers, nullptr);
             r.adoptMesh(*buffers, *crossingMesh);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Plant3DRenderer> r = another(1);
        ASSERT_NE(r, nullptr);
        row.hold(*r);
        const QImage onTheWay = frame(*r, camera, 0.5);
        const int64_t shaded = r->framedPieces();
        const QImage end = frame(*r, camera, 1);
        const int64_t everything = r->framedPieces();
        ASSERT_LT(shaded, everything / 2) << "the frame on the way fades the still part";
        r->letPassageGo();
        EXPECT_EQ(frame(*r, camera, 1), end) << "at rest";
        r->letPassageGo();
        EXPECT_EQ(frame(*r, camera, 0.5), onTheWay) << "played again";
        EXPECT_EQ(r->framedPieces(), shaded) << "only what moves is shaded";
        EXPECT_EQ(r->endPasses(), 2);
    }
}

}  // namespace
}  // namespace verdany::test
