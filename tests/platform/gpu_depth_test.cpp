/*
 * Draws triangles with chosen depth, winding and sample counts, and reads pixels back to check
 * depth testing, culling, multisample resolve and indexed drawing; a last test checks that
 * mismatched targets are refused. The fixture compiles two pipelines from the same shaders. The
 * drawing tests open a pass on a command buffer, draw corner lists, end the encoding and wait for
 * the commands before they read the image.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gpu_fixtures.h"
#include "platform/gpu_buffer.h"
#include "platform/gpu_stencil_state.h"

namespace verdany::test {
namespace {

// Triangles whose clip-space corners (x, y, z, w) come one vec4 per vertex id from storage buffer 0.
const char* cornerVS = R"(#version 450 core
layout(std430, binding = 0) readonly buffer Corners { vec4 corners[]; };
void main() { gl_Position = corners[gl_VertexID]; }
)";

class GpuDepthTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // test the pipelines would be compiled with no context.
        if (HasFatalFailure()) return;
        plain = pipeline(cornerVS, colorFS);
        std::string error;
        covering = GpuPipeline::make({"covering", cornerVS, colorFS, GpuBlend::off, true}, &error);
        // `plain` has already reported its own compile error inside pipeline(), so the text
        // printed here concerns `covering` alone.
        ASSERT_TRUE(plain && covering) << error;
    }

    static std::shared_ptr<GpuTexture> attachment(GpuPixelFormat format, int side, int samples) {
        GpuTextureDesc desc;
        desc.format = format;
        desc.width = desc.height = side;
        desc.renderTarget = true;
        desc.sampleCount = samples;
        return GpuTexture::make(desc);
    }

    // A square over the whole target at depth z, as two triangles.
    static std::vector<float> square(float z) {
        // With w at 1 the perspective divide leaves z as given. Both triangles turn
        // counter-clockwise with y up.
        return {-1, -1, z, 1, 1, -1, z, 1, 1, 1, z, 1, -1, -1, z, 1, 1, 1, z, 1, -1, 1, z, 1};
    }

    void draw(GpuRenderEncoder& pass, const GpuPipeline& pipe, const std::vector<float>& corners,
              std::array<float, 4> color) {
        auto buffer = GpuBuffer::of(corners);
        // Holds the buffer until the fixture goes, so it outlives this call while the pass is
        // still open.
        keep.push_back(buffer);
        pass.setPipeline(pipe);
        pass.setStorageBuffer(0, *buffer);
        pass.setBytes(1, color.data(), sizeof color);
        // Four floats make a corner: the 24 floats of a square draw 6 vertices.
        pass.drawTriangles(static_cast<int>(corners.size() / 4));
    }

    std::shared_ptr<GpuPipeline> plain;
    std::shared_ptr<GpuPipeline> covering;
    std::vector<std::shared_ptr<GpuBuffer>> keep;
};

TEST_F(GpuDepthTest, NearerFragmentsHideLaterFartherOnes) {
    auto out = target(2, 2);
    auto depth = attachment(GpuPixelFormat::depth32f, 2, 1);
    ASSERT_NE(depth, nullptr);
    auto commands = context->makeCommandBuffer();
    GpuRenderPass desc{out.get()};
    desc.depth = depth.get();
    auto pass = GpuRenderEncoder::make(*commands, desc);
    ASSERT_NE(pass, nullptr);
    // The 0.3 square passes against the cleared depth and is written, so 0.6 then fails against
    // 0.3. Without the write flag the green square would cover the red one.
    pass->setDepthState({GpuCompare::less, true});
    draw(*pass, *plain, square(0.3f), {1, 0, 0, 1});
    draw(*pass, *plain, square(0.6f), {0, 1, 0, 1});  // behind: hidden
    draw(*pass, *plain, square(1.5f), {0, 0, 1, 1});  // beyond the far plane: clipped
    pass->setDepthState({});
    pass->endEncoding();
    commands->waitUntilCompleted();
    EXPECT_EQ(rgba(out->readImage(), 1, 1), (std::array<int, 4>{255, 0, 0, 255}));

    // The next pass starts from a cleared depth, so the farther square shows.
    auto again = context->makeCommandBuffer();
    auto second = GpuRenderEncoder::make(*again, desc);
    ASSERT_NE(second, nullptr);
    second->setDepthState({GpuCompare::less, true});
    // Had the 0.3 of the first pass survived, 0.6 would fail here and no green would show.
    draw(*second, *plain, square(0.6f), {0, 1, 0, 1});
    second->endEncoding();
    again->waitUntilCompleted();
    EXPECT_EQ(rgba(out->readImage(), 0, 0), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(GpuDepthTest, CountedTurningWithYUpDecidesTheFrontFace) {
    // Counter-clockwise as the picture shows it (y up), over the left half; clockwise over the right.
    const std::vector<float> left = {-1, -1, 0.5f, 1, 0, -1, 0.5f, 1, -1, 1, 0.5f, 1};
    const std::vector<float> right = {0, -1, 0.5f, 1, 1, 1, 0.5f, 1, 1, -1, 0.5f, 1};
    for (const GpuCullMode cull : {GpuCullMode::back, GpuCullMode::front}) {
        auto out = target(8, 8);
        auto commands = context->makeCommandBuffer();
        auto pass = GpuRenderEncoder::make(*commands, {out.get()});
        ASSERT_NE(pass, nullptr);
        pass->setFrontFacing(GpuWinding::counterClockwise);
        pass->setCullMode(cull);
        draw(*pass, *plain, left, {1, 0, 0, 1});
        draw(*pass, *plain, right, {0, 0, 1, 1});
        pass->endEncoding();
        commands->waitUntilCompleted();
        const QImage image = out->readImage();
        const bool keepsFront = cull == GpuCullMode::back;
        // Row 7 is the bottom of the picture, where both triangles are widest. The centres of
        // pixels 0 and 7 lie at x -0.875 and 0.875, y -0.875, one inside each triangle. Culling
        // the back keeps the counter-clockwise red one, culling the front the clockwise blue one.
        EXPECT_EQ(rgba(image, 0, 7)[0], keepsFront ? 255 : 0);
        EXPECT_EQ(rgba(image, 7, 7)[2], keepsFront ? 0 : 255);
    }
}

TEST_F(GpuDepthTest, MultisampleColourResolvesWithCoverageFromAlpha) {
    auto out = target(4, 4);
    auto color = attachment(GpuPixelFormat::rgba8, 4, 4);
    auto depth = attachment(GpuPixelFormat::depth32f, 4, 4);
    ASSERT_TRUE(color && depth) << "4 samples per pixel are needed by the 3D drawing";
    EXPECT_GT(color->allocatedBytes(), out->allocatedBytes() * 3);

    auto commands = context->makeCommandBuffer();
    GpuRenderPass desc{color.get()};
    desc.depth = depth.get();
    desc.resolve = out.get();
    auto pass = GpuRenderEncoder::make(*commands, desc);
    ASSERT_NE(pass, nullptr);
    // The left half covered at alpha 0.5 by coverage, the right half drawn plainly at alpha 0.5.
    draw(*pass, *covering,
         {-1, -1, 0.5f, 1, 0, -1, 0.5f, 1, -1, 1, 0.5f, 1, 0, -1, 0.5f, 1, 0, 1, 0.5f, 1, -1, 1, 0.5f, 1},
         {1, 0, 0, 0.5f});
    draw(*pass, *plain,
         {0, -1, 0.5f, 1, 1, -1, 0.5f, 1, 0, 1, 0.5f, 1, 1, -1, 0.5f, 1, 1, 1, 0.5f, 1, 0, 1, 0.5f, 1},
         {1, 0, 0, 0.5f});
    pass->endEncoding();
    commands->waitUntilCompleted();
    const QImage image = out->readImage();
    const auto covered = rgba(image, 0, 0);
    // Two of the four samples are red at alpha 1 and two stay clear, so red and alpha both average
    // 0.5, or 128. Had the covered samples kept alpha 0.5, the average would be 64.
    EXPECT_NEAR(covered[3], 128, 2) << "half of the samples, each at alpha 1";
    EXPECT_NEAR(covered[0], covered[3], 2) << "the resolve leaves premultiplied colour";
    const auto plainHalf = rgba(image, 3, 0);
    // Here all four samples hold alpha 0.5, so the same 128 is reached without any coverage.
    EXPECT_NEAR(plainHalf[3], 128, 2);
}

TEST_F(GpuDepthTest, IndexedTrianglesReadTheirCornersByIndex) {
    auto out = target(2, 2);
    auto commands = context->makeCommandBuffer();
    auto pass = GpuRenderEncoder::make(*commands, {out.get()});
    ASSERT_NE(pass, nullptr);
    // Corner 0 lies far outside the picture; the square is made of corners 1 to 4, so the indices
    // must be followed to leave it out.
    const std::vector<float> corners = {9,    9, 0, 1, -1,   -1, 0.5f, 1, 1,    -1,
                                        0.5f, 1, 1, 1, 0.5f, 1,  -1,   1, 0.5f, 1};
    // The first six form two triangles sharing corners 1 and 3; the last three name a single point
    // and would cover nothing.
    const std::vector<uint32_t> indices = {1, 2, 3, 1, 3, 4, 0, 0, 0};
    auto buffer = GpuBuffer::of(corners);
    auto index = GpuBuffer::of(indices);
    pass->setPipeline(*plain);
    pass->setStorageBuffer(0, *buffer);
    const std::array<float, 4> green{0, 1, 0, 1};
    pass->setBytes(1, green.data(), sizeof green);
    pass->drawIndexedTriangles(*index, 6);
    // The refused draw must also leave the green of the draw before it untouched.
    pass->drawIndexedTriangles(*index, 99);  // more than the buffer holds: nothing
    pass->endEncoding();
    commands->waitUntilCompleted();
    const QImage image = out->readImage();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(rgba(image, x, y), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(GpuDepthTest, PassesRefuseMismatchedSamplesAndResolves) {
    auto out = target(4, 4);
    auto ms = attachment(GpuPixelFormat::rgba8, 4, 4);
    auto msDepth = attachment(GpuPixelFormat::depth32f, 4, 4);
    auto depth = attachment(GpuPixelFormat::depth32f, 4, 1);
    auto smallOut = target(2, 2);
    ASSERT_TRUE(ms && msDepth && depth);
    // Multisample pixels live in a renderbuffer and give no image; they have to be resolved into
    // another texture first.
    EXPECT_TRUE(ms->isRenderbuffer());
    EXPECT_TRUE(ms->readImage().isNull());
    auto commands = context->makeCommandBuffer();
    auto passOf = [&](GpuTexture* color, GpuTexture* d, GpuTexture* resolve) {
        GpuRenderPass desc{color};
        desc.depth = d;
        desc.resolve = resolve;
        return GpuRenderEncoder::make(*commands, desc);
    };
    EXPECT_EQ(passOf(ms.get(), msDepth.get(), nullptr), nullptr) << "a multisample colour needs a resolve";
    EXPECT_EQ(passOf(ms.get(), depth.get(), out.get()), nullptr) << "sample counts differ";
    EXPECT_EQ(passOf(ms.get(), msDepth.get(), smallOut.get()), nullptr) << "sizes differ";
    EXPECT_EQ(passOf(out.get(), depth.get(), out.get()), nullptr) << "nothing to resolve";
    EXPECT_EQ(passOf(out.get(), msDepth.get(), nullptr), nullptr);
    // The one fitting set: 4 samples in colour and depth, and a single-sample resolve target of
    // the same 4 by 4 size.
    EXPECT_NE(passOf(ms.get(), msDepth.get(), out.get()), nullptr);
    GpuTextureDesc tooMany;
    tooMany.width = tooMany.height = 4;
    tooMany.renderTarget = true;
    // An unsupported sample count gives no texture, not one with fewer samples than asked for.
    tooMany.sampleCount = 1024;
    EXPECT_EQ(GpuTexture::make(tooMany), nullptr);
}

}  // namespace
}  // namespace verdany::test
