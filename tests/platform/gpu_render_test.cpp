/*
 * Draws flat rectangles into small targets and reads pixels back to check what a render pass
 * promises: orientation, load actions, blending, stencil marks, a target of maxima, framebuffer
 * reuse and reading on another thread. The usual path is a command buffer from the context, an
 * encoder on it, some fills, then the end of the pass, either by endEncoding or by letting the
 * encoder leave its scope. A commit or a wait follows before a picture is read. Further tests
 * cover refused targets, compile errors and completion handlers.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "gpu_fixtures.h"
#include "platform/gpu_buffer.h"
#include "platform/gpu_readback.h"
#include "platform/gpu_stencil_state.h"

namespace verdany::test {
namespace {

class GpuRenderTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        // The base SetUp may have failed and returned early; compiling pipelines needs the context
        // it looks for.
        if (HasFatalFailure()) return;
        plain = pipeline(rectVS, colorFS);
        blended = pipeline(rectVS, colorFS, GpuBlend::premultiplied);
        ASSERT_TRUE(plain && blended);
    }

    // Draws clip-space rectangles in one colour.
    void fill(GpuRenderEncoder& pass, const GpuPipeline& pipe, std::vector<float> rects,
              std::array<float, 4> color) {
        // `rects` needs at least one rectangle, because an empty list gives no buffer to bind.
        auto buffer = GpuBuffer::of(rects);
        keep.push_back(buffer);
        pass.setPipeline(pipe);
        pass.setStorageBuffer(0, *buffer);
        pass.setBytes(1, color.data(), sizeof color);
        // One strip of 4 vertices is drawn per instance, and four floats make an instance: {-1, 0,
        // 0, 1} draws one rectangle, a list of 8000 floats draws 2000.
        pass.drawTriangleStrip(4, static_cast<int>(rects.size() / 4));
    }

    std::shared_ptr<GpuPipeline> plain;
    std::shared_ptr<GpuPipeline> blended;
    std::vector<std::shared_ptr<GpuBuffer>> keep;
};

TEST_F(GpuRenderTest, ClipSpaceUpIsTheImagesTopRow) {
    auto out = target(4, 4);
    auto commands = context->makeCommandBuffer();
    auto pass = GpuRenderEncoder::make(*commands, {out.get()});
    ASSERT_NE(pass, nullptr);
    // Clip-space y from 0 to 1 must land on image rows 0 and 1, and x from -1 to 0 on columns 0
    // and 1. A flipped picture would show the red at (0, 2) instead.
    fill(*pass, *plain, {-1, 0, 0, 1}, {1, 0, 0, 1});  // the top-left quarter
    pass->endEncoding();
    // Nothing in this test commits the commands; the wait alone has to be enough to get them done.
    commands->waitUntilCompleted();
    const QImage image = out->readImage();
    ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(rgba(image, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(image, 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(image, 2, 1), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(rgba(image, 0, 2), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(GpuRenderTest, LoadActionsClearKeepOrLeaveThePicture) {
    auto out = target(2, 2);
    {
        auto commands = context->makeCommandBuffer();
        // No draw follows, so the blue can come from the load action only. Encoder and command
        // buffer leave this scope without endEncoding or a commit being called, and the next
        // command buffer must still find the clear.
        GpuRenderPass clear{out.get(), GpuLoadAction::clear, {0, 0, 1, 1}};
        auto pass = GpuRenderEncoder::make(*commands, clear);
        ASSERT_NE(pass, nullptr);
    }
    auto commands = context->makeCommandBuffer();
    auto pass = GpuRenderEncoder::make(*commands, {out.get(), GpuLoadAction::load});
    // Covers the left column only, so the right one shows whether the blue was loaded.
    fill(*pass, *plain, {-1, -1, 0, 1}, {0, 1, 0, 1});
    pass->endEncoding();
    commands->waitUntilCompleted();
    const QImage image = out->readImage();
    EXPECT_EQ(rgba(image, 0, 0), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(rgba(image, 1, 0), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(GpuRenderTest, ReleasingDrawnScenesKeepsThePicturesAndTheNextPassDrawsAsBefore) {
    auto out = target(2, 2);
    {
        auto commands = context->makeCommandBuffer();
        auto pass = GpuRenderEncoder::make(*commands, {out.get(), GpuLoadAction::clear, {0, 0, 1, 1}});
        ASSERT_NE(pass, nullptr);
        fill(*pass, *plain, {-1, 0, 0, 1}, {1, 0, 0, 1});  // the top-left quarter
        pass->endEncoding();
        commands->waitUntilCompleted();
    }
    // Comes after the wait, with no pass open. The picture has to survive the release, both for
    // the read below and for the pass that loads it afterwards.
    device->releaseDrawnScenes();
    const QImage drawn = out->readImage();
    EXPECT_EQ(rgba(drawn, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(drawn, 1, 1), (std::array<int, 4>{0, 0, 255, 255}));

    auto commands = context->makeCommandBuffer();
    auto pass = GpuRenderEncoder::make(*commands, {out.get(), GpuLoadAction::load});
    fill(*pass, *plain, {0, -1, 1, 0}, {0, 1, 0, 1});  // the bottom-right quarter
    pass->endEncoding();
    commands->waitUntilCompleted();
    const QImage image = out->readImage();
    EXPECT_EQ(rgba(image, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(image, 1, 1), (std::array<int, 4>{0, 255, 0, 255}));
    // Neither draw touched this pixel, so its blue dates from the first clear and has come through
    // both the release and the load.
    EXPECT_EQ(rgba(image, 1, 0), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(GpuRenderTest, PremultipliedBlendingKeepsAlphaRight) {
    auto out = target(2, 1);
    auto commands = context->makeCommandBuffer();
    auto pass = GpuRenderEncoder::make(*commands, {out.get(), GpuLoadAction::clear, {0, 0, 0, 0}});
    fill(*pass, *plain, {0, -1, 1, 1}, {0.5f, 0, 0, 0.5f});     // right: half red, unblended
    fill(*pass, *blended, {-1, -1, 1, 1}, {0, 0, 0.5f, 0.5f});  // everywhere: half blue over it
    pass->endEncoding();
    commands->waitUntilCompleted();
    const QImage image = out->readImage();
    const auto left = rgba(image, 0, 0);
    const auto right = rgba(image, 1, 0);
    EXPECT_NEAR(left[2], 128, 1);
    EXPECT_NEAR(left[3], 128, 1);
    // The result is source plus destination times one minus source alpha. Red is 0 + 0.5 * 0.5 =
    // 0.25, or 64; blue is 0.5 + 0, or 128; alpha is 0.5 + 0.5 * 0.5 = 0.75, or 191.
    EXPECT_NEAR(right[0], 64, 1);
    EXPECT_NEAR(right[2], 128, 1);
    EXPECT_NEAR(right[3], 191, 1);
}

TEST_F(GpuRenderTest, MarkedStencilConfinesLaterDraws) {
    auto out = target(4, 4);
    auto marks = stencil(4, 4);
    ASSERT_NE(marks, nullptr);
    const GpuStencilState none{GpuCompare::always, GpuStencilOp::keep};
    // Always with replace writes the reference value wherever a rectangle falls. Equal with keep,
    // below, lets through only pixels that already hold the reference and leaves the marks
    // unchanged.
    const GpuStencilState mark{GpuCompare::always, GpuStencilOp::replace};
    const GpuStencilState test{GpuCompare::equal, GpuStencilOp::keep};

    auto commands = context->makeCommandBuffer();
    auto pass =
        GpuRenderEncoder::make(*commands, {out.get(), GpuLoadAction::clear, {1, 1, 1, 1}, marks.get()});
    ASSERT_NE(pass, nullptr);
    pass->setStencilState(mark, 1);
    // The pipeline doesn't blend, so the transparent colour replaces the white instead of
    // vanishing over it.
    fill(*pass, *plain, {0, 0, 1, 1}, {0, 0, 0, 0});  // clears and marks the top-right quarter
    pass->setStencilState(test, 1);
    fill(*pass, *plain, {-1, -1, 1, 1}, {1, 0, 0, 1});
    pass->setStencilState(none, 1);
    // One pixel at the bottom left, outside the mark: it can turn green only if the confinement
    // has really been lifted.
    fill(*pass, *plain, {-1, -1, -0.5f, -0.5f}, {0, 1, 0, 1});
    pass->endEncoding();
    commands->waitUntilCompleted();
    const QImage image = out->readImage();
    EXPECT_EQ(rgba(image, 3, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(image, 0, 0), (std::array<int, 4>{255, 255, 255, 255}));
    // The red rectangle covered this pixel too, but it holds no mark and so stays white.
    EXPECT_EQ(rgba(image, 3, 3), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(rgba(image, 0, 3), (std::array<int, 4>{0, 255, 0, 255}));
}

// A second colour target keeps, per pixel, the largest value any draw wrote to output 1, whatever the
// order of the draws and whatever the first output's blending.
TEST_F(GpuRenderTest, TheLargestTargetKeepsTheLargestValueWritten) {
    // Output 1 is eight times the alpha, so the colour given to a fill also picks the value it
    // writes: alpha 0.75 writes 6, alpha 0.25 writes 2.
    const char* valueFS = R"(#version 450 core
layout(std140, binding = 1) uniform U { vec4 color; };
layout(location = 0) out vec4 result;
layout(location = 1) out float value;
void main() { result = color; value = color.a * 8.0; }
)";
    // Shows the values of texture unit 0, an eighth per red level.
    const char* showFS = R"(#version 450 core
layout(binding = 0) uniform sampler2D values;
out vec4 result;
void main() { result = vec4(texelFetch(values, ivec2(gl_FragCoord.xy), 0).r / 8.0, 0.0, 0.0, 1.0); }
)";
    auto writes = pipeline(rectVS, valueFS, GpuBlend::premultiplied);
    auto shows = pipeline(rectVS, showFS);
    ASSERT_TRUE(writes && shows);
    GpuTextureDesc desc;
    desc.format = GpuPixelFormat::r32f;
    desc.width = 4;
    desc.height = 1;
    desc.renderTarget = true;
    auto values = GpuTexture::make(desc);
    auto out = target(4, 1);
    ASSERT_TRUE(values && out);
    EXPECT_TRUE(values->readImage().isNull()) << "float pictures are read by shaders only";

    auto commands = context->makeCommandBuffer();
    {
        GpuRenderPass both{out.get()};
        both.largest = values.get();
        auto pass = GpuRenderEncoder::make(*commands, both);
        ASSERT_NE(pass, nullptr);
        fill(*pass, *writes, {-1, -1, 0.5f, 1}, {0, 0, 0, 0.75f});  // 6 in the first three pixels
        fill(*pass, *writes, {-0.5f, -1, 1, 1}, {0, 0, 0, 0.25f});  // 2 in the last three
    }
    {
        // The first encoder has left its scope, so `values` is no longer being drawn into when
        // this pass samples it. Both passes share one command buffer and run in this order.
        auto pass = GpuRenderEncoder::make(*commands, {out.get()});
        pass->setTexture(0, *values);
        fill(*pass, *shows, {-1, -1, 1, 1}, {0, 0, 0, 0});
    }
    commands->waitUntilCompleted();
    const QImage image = out->readImage();
    // 6 / 8 = 0.75 gives 191 of 255, and 2 / 8 = 0.25 gives 64. Pixels 1 and 2 were covered by
    // both fills, pixel 0 by the first alone and pixel 3 by the second alone.
    EXPECT_EQ(rgba(image, 0, 0)[0], 191);
    EXPECT_EQ(rgba(image, 1, 0)[0], 191) << "the later, smaller value does not lower it";
    EXPECT_EQ(rgba(image, 2, 0)[0], 191);
    EXPECT_EQ(rgba(image, 3, 0)[0], 64);

    auto wide = target(8, 1);
    GpuRenderPass misfit{wide.get()};
    misfit.largest = values.get();
    EXPECT_EQ(GpuRenderEncoder::make(*commands, misfit), nullptr) << "sizes differ";
    GpuRenderPass notFloat{out.get()};
    notFloat.largest = wide.get();
    EXPECT_EQ(GpuRenderEncoder::make(*commands, notFloat), nullptr) << "not a float target";
}

// Framebuffers belong to one context; each keeps one per set of targets and lets it go with the targets.
TEST_F(GpuRenderTest, AContextKeepsOneFramebufferPerSetOfTargets) {
    auto out = target(4, 4);
    auto draw = [&](GpuTexture& into) {
        auto commands = context->makeCommandBuffer();
        {
            auto pass = GpuRenderEncoder::make(*commands, {&into});
            ASSERT_NE(pass, nullptr);
            fill(*pass, *plain, {-1, -1, 1, 1}, {0, 1, 0, 1});
        }
        commands->commit();
    };
    draw(*out);
    // Serves as a baseline, not as an expected 1: the context isn't made for this test and may
    // already hold other framebuffers.
    const size_t kept = context->framebufferCount();
    draw(*out);
    draw(*out);
    EXPECT_EQ(context->framebufferCount(), kept) << "the same targets reuse their framebuffer";
    out.reset();
    auto other = target(4, 4);
    // The new target needs a framebuffer of its own, so the count can stay level only if the one
    // of the target just released has gone.
    draw(*other);
    EXPECT_EQ(context->framebufferCount(), kept) << "the first target's framebuffer went with it";
    context->finish();
    EXPECT_EQ(rgba(other->readImage(), 2, 2), (std::array<int, 4>{0, 255, 0, 255}));
    // A thread at rest draws no next pass: letting the drawn scenes go lets the framebuffer of a
    // target gone since go too, which would hold the target's pixels.
    if (!device->rendersInSoftware()) return;
    // No draw follows this reset, so it is the release that has to drop the framebuffer, and the
    // count falls one below the baseline.
    other.reset();
    device->releaseDrawnScenes();
    EXPECT_EQ(context->framebufferCount(), kept - 1);
}

// A frame drawn here is read on a worker, which waits for the GPU in this thread's stead.
TEST_F(GpuRenderTest, AReadbackWaitsForTheDrawingOnTheThreadThatReads) {
    auto out = target(64, 64);
    std::vector<float> rects;
    // Full-size rectangles, 64 * 64 * 2000 or about 8 million pixel writes, so the drawing may
    // well be unfinished when the read begins.
    for (int i = 0; i < 2000; ++i) rects.insert(rects.end(), {-1, -1, 1, 1});
    auto commands = context->makeCommandBuffer();
    {
        auto pass = GpuRenderEncoder::make(*commands, {out.get()});
        fill(*pass, *plain, rects, {1, 0, 0, 1});  // red, two thousand times over
        fill(*pass, *blended, {-1, -1, 0, 1}, {0, 0.5f, 0, 0.5f});
    }
    EXPECT_EQ(GpuReadback::after(*commands, out), nullptr) << "nothing committed yet";
    commands->commit();
    auto readback = GpuReadback::after(*commands, out);
    ASSERT_NE(readback, nullptr);
    // The texture named `floats` is a stencil target, and so no colour picture.
    auto floats = stencil(4, 4);
    EXPECT_EQ(GpuReadback::after(*commands, floats), nullptr) << "only colour pictures are read";

    QImage image;
    // The worker writes `image` and this thread looks at it only after the join, so no lock is
    // needed.
    std::thread([&] { image = readback->read(); }).join();
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(rgba(image, 50, 30), (std::array<int, 4>{255, 0, 0, 255}));
    const auto left = rgba(image, 10, 30);
    // Red keeps 1 * 0.5, or 128. Alpha is 0.5 + 1 * 0.5 = 1, so the left half stays opaque.
    EXPECT_NEAR(left[0], 128, 1) << "half green over the red";
    EXPECT_NEAR(left[1], 128, 1);
    EXPECT_EQ(left[3], 255);
}

TEST_F(GpuRenderTest, PassesRefuseTargetsThatDoNotFit) {
    auto out = target(4, 4);
    GpuTextureDesc sampledOnly;
    sampledOnly.width = sampledOnly.height = 4;
    auto notTarget = GpuTexture::make(sampledOnly);
    auto small = stencil(2, 2);
    auto commands = context->makeCommandBuffer();
    // The four refusals are, in turn: no colour target, a texture not made as a render target, a
    // stencil smaller than the colour, and a colour texture in the stencil's place.
    EXPECT_EQ(GpuRenderEncoder::make(*commands, {}), nullptr);
    EXPECT_EQ(GpuRenderEncoder::make(*commands, {notTarget.get()}), nullptr);
    EXPECT_EQ(GpuRenderEncoder::make(*commands, {out.get(), GpuLoadAction::clear, {}, small.get()}), nullptr);
    EXPECT_EQ(GpuRenderEncoder::make(*commands, {out.get(), GpuLoadAction::clear, {}, out.get()}), nullptr);
}

TEST_F(GpuRenderTest, CompileErrorsNameTheStage) {
    std::string error;
    // The error has to carry the pipeline's name with the failing stage as well as the compiler's
    // own log, which quotes the undeclared word.
    auto broken =
        GpuPipeline::make({"broken", rectVS, "#version 450 core\nvoid main() { nonsense; }\n"}, &error);
    EXPECT_EQ(broken, nullptr);
    EXPECT_NE(error.find("broken fragment stage"), std::string::npos) << error;
    EXPECT_NE(error.find("nonsense"), std::string::npos) << error;
}

TEST_F(GpuRenderTest, CompletionHandlersRunOnceWithGpuTimes) {
    auto out = target(64, 64);
    int runs = 0;
    double start = -1;
    double end = -1;
    auto commands = context->makeCommandBuffer();
    // The handler writes to locals by reference, so it must have run before the test returns; the
    // finish() below sees to that.
    commands->addCompletedHandler([&](const GpuCommandBuffer& done) {
        ++runs;
        start = done.gpuStartTime();
        end = done.gpuEndTime();
    });
    {
        auto pass = GpuRenderEncoder::make(*commands, {out.get()});
        fill(*pass, *plain, {-1, -1, 1, 1}, {1, 1, 1, 1});
    }
    commands->commit();
    EXPECT_TRUE(commands->isCommitted());
    context->finish();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(commands->isCompleted());
    // Waiting on a buffer that is already complete must not run the handler again.
    commands->waitUntilCompleted();
    EXPECT_EQ(runs, 1);
    // The times mean something only where the driver has timer queries. A start equal to the end
    // is allowed, since a short draw may fit within one tick of the clock.
    if (device->hasTimerQueries()) {
        EXPECT_GT(start, 0);
        EXPECT_GE(end, start);
    }

    // A buffer committed and left alone completes when a later one is made.
    int later = 0;
    auto next = context->makeCommandBuffer();
    next->addCompletedHandler([&](const GpuCommandBuffer&) { ++later; });
    next->commit();
    // Gives up the only handle held here, so the committed work and its handler must live on
    // without the caller.
    next.reset();
    // Each turn makes a command buffer, which gives the context a chance to notice the finished
    // one. The sleeps bound the wait: after 2000 turns, at least about two seconds, the check
    // below fails instead of hanging.
    for (int tries = 0; later == 0 && tries < 2000; ++tries) {
        context->makeCommandBuffer();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(later, 1);
}

}  // namespace
}  // namespace verdany::test
