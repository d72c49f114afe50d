/*
 * Follows textures and samplers from their descriptions to the pixels they give. Textures are
 * filled by upload or replace and read back as images, while wrap modes are judged by drawing one
 * pixel through a shader. Tests without a device cover the mip count and the sorting of renderer
 * names, and the latter decides whether the sampler test for unbounded anisotropy runs or is
 * skipped.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "gpu_fixtures.h"
#include "platform/gpu_buffer.h"
#include "platform/gpu_gl.h"
#include "platform/gpu_sampler.h"
#include "platform/gpu_texture.h"

namespace verdany::test {
namespace {

using GpuTextureTest = GpuTest;

TEST(GpuMipLevels, AFullChainEndsAtOneByOne) {
    EXPECT_EQ(gpuMipLevelCount(1, 1), 1);
    // The longer side decides: 256 halves eight times to reach 1, which makes 9 levels, and 512
    // needs one more. Odd sizes round down, so 448 goes 224, 112, 56, 28, 14, 7, 3, 1, again 9
    // levels.
    EXPECT_EQ(gpuMipLevelCount(256, 256), 9);
    EXPECT_EQ(gpuMipLevelCount(512, 256), 10);
    EXPECT_EQ(gpuMipLevelCount(3, 448), 9);
}

TEST_F(GpuTextureTest, ShapesThatCannotBeMadeGiveNone) {
    struct Row {
        const char* name;
        GpuTextureDesc desc;
    };
    // After type and format come width, height and layers, then the mipmap and render-target
    // flags.
    const Row rows[] = {
        {"zero width", {GpuTextureType::plain2D, GpuPixelFormat::rgba8, 0, 4, 1, false, false}},
        {"negative height", {GpuTextureType::plain2D, GpuPixelFormat::rgba8, 4, -1, 1, false, false}},
        {"layers on a plain texture",
         {GpuTextureType::plain2D, GpuPixelFormat::rgba8, 4, 4, 2, false, false}},
        {"no layers", {GpuTextureType::array2D, GpuPixelFormat::r8, 4, 4, 0, false, false}},
        {"beyond the driver's limit",
         {GpuTextureType::plain2D, GpuPixelFormat::rgba8, 1 << 20, 4, 1, false, true}},
        {"mipmapped stencil", {GpuTextureType::plain2D, GpuPixelFormat::stencil8, 4, 4, 1, true, true}},
    };
    for (const Row& row : rows) EXPECT_EQ(GpuTexture::make(row.desc), nullptr) << row.name;
}

TEST_F(GpuTextureTest, ArraySlicesKeepTheirPixelsTopRowFirst) {
    GpuTextureDesc desc{GpuTextureType::array2D, GpuPixelFormat::rgba8, 4, 2, 3, true, false};
    auto texture = GpuTexture::make(desc);
    ASSERT_NE(texture, nullptr);
    // The levels are 4 by 2, 2 by 1 and 1 by 1.
    EXPECT_EQ(texture->mipLevels(), 3);

    QImage picture(2, 2, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setPixelColor(0, 0, QColor(255, 0, 0));       // top left
    picture.setPixelColor(1, 1, QColor(0, 0, 255, 255));  // bottom right
    // Layer, x and y follow the picture. The block starts at x 1 of layer 2, so its (0, 0) lands
    // on (1, 0) and its (1, 1) on (2, 1).
    ASSERT_TRUE(texture->upload(picture, 2, 1, 0));
    // Two columns from x 3 would end at 5 in a texture 4 wide. The block is refused whole, not cut
    // to fit.
    EXPECT_FALSE(texture->upload(picture, 2, 3, 0)) << "a block beyond the right edge";
    EXPECT_FALSE(texture->upload(picture, 3, 0, 0)) << "a layer past the last";

    const QImage slice = texture->readImage(0, 2);
    ASSERT_EQ(slice.size(), QSize(4, 2));
    EXPECT_EQ(rgba(slice, 1, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(slice, 2, 1), (std::array<int, 4>{0, 0, 255, 255}));
    // Nothing was uploaded here, so a new texture has to start out clear.
    EXPECT_EQ(rgba(slice, 0, 0)[3], 0);
    EXPECT_EQ(rgba(texture->readImage(0, 0), 1, 0)[3], 0) << "other slices stay as they were";
    // Levels run from 0 to 2, so level 3 gives a null image.
    EXPECT_TRUE(texture->readImage(3, 0).isNull());
}

TEST_F(GpuTextureTest, ReadingIntoAnImageReusesItsPixelsUnlessTheyAreShared) {
    auto texture = GpuTexture::make({GpuTextureType::plain2D, GpuPixelFormat::rgba8, 3, 2, 1, false, false});
    ASSERT_NE(texture, nullptr);
    QImage red(3, 2, QImage::Format_RGBA8888_Premultiplied);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(texture->upload(red));

    QImage into;
    ASSERT_TRUE(texture->readImage(into));
    ASSERT_EQ(into.size(), QSize(3, 2));
    EXPECT_EQ(rgba(into, 2, 1), (std::array<int, 4>{255, 0, 0, 255}));
    // constBits never detaches the image, so taking the address doesn't disturb the sharing that
    // is being tested.
    const uchar* pixels = into.constBits();

    // The copy shares its pixels with `red` until fill detaches it, so `red` stays red for the
    // later upload.
    QImage blue = red;
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(texture->upload(blue));
    ASSERT_TRUE(texture->readImage(into));
    EXPECT_EQ(into.constBits(), pixels) << "the same pixels, written over";
    EXPECT_EQ(rgba(into, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));

    // This copy shares the pixels of `into`. The next read must therefore give `into` pixels of
    // its own, or `held` would turn red with it.
    const QImage held = into;
    ASSERT_TRUE(texture->upload(red));
    ASSERT_TRUE(texture->readImage(into));
    EXPECT_EQ(rgba(held, 0, 0), (std::array<int, 4>{0, 0, 255, 255})) << "a holder's picture stays";
    EXPECT_EQ(rgba(into, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));

    auto depth = GpuTexture::make({GpuTextureType::plain2D, GpuPixelFormat::depth32f, 3, 2, 1, false, true});
    ASSERT_NE(depth, nullptr);
    EXPECT_FALSE(depth->readImage(into)) << "a depth target is not read";
    // A failed read leaves the caller's image as it was.
    EXPECT_EQ(rgba(into, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(GpuTextureTest, MipmapsAverageEachSliceOnItsOwn) {
    GpuTextureDesc desc{GpuTextureType::array2D, GpuPixelFormat::r8, 4, 4, 2, true, false};
    auto texture = GpuTexture::make(desc);
    ASSERT_NE(texture, nullptr);
    std::vector<unsigned char> first(16, 0);
    std::vector<unsigned char> second(16, 0);
    // Columns 0 and 1 hold 200, columns 2 and 3 hold 100, so the single pixel of the last level is
    // 150. Averaged together with the black first slice it would be 75.
    for (int i = 0; i < 16; ++i) second[i] = (i % 4) < 2 ? 200 : 100;
    ASSERT_TRUE(texture->replace(0, 0, 0, 0, 4, 4, first.data(), 4));
    ASSERT_TRUE(texture->replace(0, 1, 0, 0, 4, 4, second.data(), 4));
    texture->generateMipmaps();
    const QImage last = texture->readImage(2, 1);
    ASSERT_EQ(last.size(), QSize(1, 1));
    EXPECT_NEAR(qGray(last.pixel(0, 0)), 150, 1);
    EXPECT_EQ(qGray(texture->readImage(2, 0).pixel(0, 0)), 0);
    // One byte per pixel: 16 + 4 + 1 = 21 for the three levels of a slice, 42 for both.
    EXPECT_EQ(texture->allocatedBytes(), (16u + 4u + 1u) * 2u);
}

TEST(GpuAnisotropy, OnlyTheSoftwareRasterizerWithAnUnboundedFilterLosesIt) {
    struct Row {
        const char* renderer;
        bool unbounded;
    };
    // The Radeon name also contains LLVM, so that word alone must not decide. softpipe renders in
    // software too but doesn't count as unbounded.
    const Row rows[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"llvmpipe", true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"softpipe", false},
        {"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(gpuAnisotropyUnbounded(row.renderer), row.unbounded) << row.renderer;
}

TEST(GpuSoftware, MesasSoftwareRasterizersCountAsSoftware) {
    struct Row {
        const char* renderer;
        bool software;
    };
    // Mesa and LLVM both occur in the names of hardware drivers, so neither marks a software one.
    const Row rows[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
    };
    for (const Row& row : rows) EXPECT_EQ(gpuRendersInSoftware(row.renderer), row.software) << row.renderer;
}

// On llvmpipe a leaf quad seen almost edge-on stalled a frame for minutes in the anisotropic filter;
// there a sampler that asks for anisotropy must reach the driver without it.
TEST_F(GpuTextureTest, OnADriverWithUnboundedAnisotropyASamplerAsksForNone) {
    if (!gpuAnisotropyUnbounded(device->renderer())) GTEST_SKIP() << "driver: " << device->renderer();
    EXPECT_FLOAT_EQ(device->maxAnisotropy(), 1);
    GpuSamplerDesc desc;
    desc.minFilter = desc.magFilter = GpuFilter::linear;
    desc.mipFilter = GpuMipFilter::linear;
    desc.maxAnisotropy = 4;
    auto sampler = GpuSampler::make(desc);
    ASSERT_NE(sampler, nullptr);
    EXPECT_FLOAT_EQ(sampler->anisotropy(), 1);
    // Asks the driver itself, since anisotropy() tells only what the sampler object reports.
    GLfloat asked = 0;
    glGetSamplerParameterfv(sampler->glName(), GL_TEXTURE_MAX_ANISOTROPY, &asked);
    EXPECT_FLOAT_EQ(asked, 1);
}

TEST_F(GpuTextureTest, SamplersRepeatOrClampAndCapTheirAnisotropy) {
    GpuSamplerDesc repeat;
    repeat.wrapS = repeat.wrapT = GpuWrap::repeat;
    repeat.maxAnisotropy = 4;
    auto repeating = GpuSampler::make(repeat);
    ASSERT_NE(repeating, nullptr);
    // The request is capped by the device: where its maximum is 1, asking for 4 gives 1.
    EXPECT_FLOAT_EQ(repeating->anisotropy(), std::min(4.0f, device->maxAnisotropy()));

    GpuTextureDesc desc{GpuTextureType::plain2D, GpuPixelFormat::rgba8, 2, 1, 1, false, false};
    auto texture = GpuTexture::make(desc);
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(texture->replace(0, 0, 0, 0, 2, 1, pixels, 8));

    // Each pixel samples at u 1.25, past the right edge, so the wrap mode alone picks the colour.
    // The two texel centres lie at 0.25, red, and 0.75, green.
    const char* sampleFS = R"(#version 450 core
layout(binding = 0) uniform sampler2D picture;
out vec4 result;
void main() { result = texture(picture, vec2(1.25, 0.5)); }
)";
    auto pipe = pipeline(rectVS, sampleFS);
    // The wrap fields are left alone here, so this sampler also checks that clamping is the
    // default.
    GpuSamplerDesc clampDesc;
    clampDesc.minFilter = clampDesc.magFilter = GpuFilter::nearest;
    clampDesc.mipFilter = GpuMipFilter::none;
    auto clamping = GpuSampler::make(clampDesc);
    // With nearest filtering and no mipmaps one texel decides the pixel, so the colours can be
    // compared exactly.
    repeat.minFilter = repeat.magFilter = GpuFilter::nearest;
    repeat.mipFilter = GpuMipFilter::none;
    repeat.maxAnisotropy = 1;
    auto repeatNearest = GpuSampler::make(repeat);

    auto out = target(1, 1);
    const std::vector<float> rect = {-1, -1, 1, 1};
    auto rects = GpuBuffer::of(rect);
    // Both samplers draw into the same 1 by 1 target. The wait and the read come before the lambda
    // returns, so each call gives the colour of its own sampler.
    auto draw = [&](const GpuSampler& sampler) {
        auto commands = context->makeCommandBuffer();
        auto pass = GpuRenderEncoder::make(*commands, {out.get()});
        pass->setPipeline(*pipe);
        pass->setStorageBuffer(0, *rects);
        pass->setTexture(0, *texture);
        pass->setSampler(0, sampler);
        pass->drawTriangleStrip(4);
        pass->endEncoding();
        commands->waitUntilCompleted();
        return rgba(out->readImage(), 0, 0);
    };
    EXPECT_EQ(draw(*repeatNearest), (std::array<int, 4>{255, 0, 0, 255})) << "u 1.25 repeats to 0.25";
    EXPECT_EQ(draw(*clamping), (std::array<int, 4>{0, 255, 0, 255})) << "u 1.25 clamps to the last texel";
}

}  // namespace
}  // namespace verdany::test
