/*
 * Checks that the shared GPU state builds its pipelines, samplers and species textures, and that
 * it is absent when a shader does not compile or there is no device. Tests on the fixture's shared
 * state read textures back from the GPU and compare exact pixel values. The launch probe is
 * compared with that state and then fed made-up answers. The last test starts this same executable
 * as a child with its own environment, so that the lack of a driver is tried in a fresh process.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "platform/gpu_buffer.h"
#include "platform/gpu_pipeline.h"
#include "platform/gpu_sampler.h"
#include "platform/gpu_texture.h"
#include "render/gpu_shared.h"
#include "render/plant_shader_source.h"
#include "render/render_fixtures.h"
#include "render/renderer_probe.h"

namespace verdany::test {
namespace {

using GpuSharedTest = RendererTest;

TEST_F(GpuSharedTest, BuildsThePipelinesAndSamplersOnce) {
    EXPECT_EQ(GpuShared::shared(), shared);
    EXPECT_TRUE(shared->woodPipeS && shared->leafPipe && shared->copyPipe);
    // Wood and leaves blend over what is there, with colour already multiplied by alpha; the copy
    // replaces its target, so it must not blend.
    EXPECT_EQ(shared->woodPipeS->blend(), GpuBlend::premultiplied);
    EXPECT_EQ(shared->leafPipe->blend(), GpuBlend::premultiplied);
    EXPECT_EQ(shared->copyPipe->blend(), GpuBlend::off);
    EXPECT_EQ(shared->repeatSampler->desc().wrapS, GpuWrap::repeat);
    EXPECT_EQ(shared->clampSampler->desc().wrapT, GpuWrap::clampToEdge);
    EXPECT_LE(shared->repeatSampler->anisotropy(), 4.0f);
}

TEST_F(GpuSharedTest, AKitWithoutSpritesGivesBarkOnly) {
    SpeciesArt art;
    art.bark = solidBark(QColor(10, 20, 30), 64);
    const auto tex = GpuShared::makeTextures(art);
    ASSERT_NE(tex.bark, nullptr);
    // 64 halves six times down to 1 (64, 32, 16, 8, 4, 2, 1), which makes seven levels; level 6,
    // read below, is the single last pixel.
    EXPECT_EQ(tex.bark->mipLevels(), 7);
    EXPECT_EQ(tex.leaves, nullptr);
    EXPECT_EQ(tex.edges, nullptr);
    EXPECT_EQ(tex.spriteInfo, nullptr);
    EXPECT_EQ(px(tex.bark->readImage(6), 0, 0), (std::array<int, 4>{10, 20, 30, 255}))
        << "mips of a flat picture";

    // An art kit with no pictures at all is valid input and gives null textures.
    const auto nothing = GpuShared::makeTextures(SpeciesArt{});
    EXPECT_EQ(nothing.bark, nullptr);
    EXPECT_EQ(nothing.leaves, nullptr);
}

TEST_F(GpuSharedTest, SpritesShareOneSliceSizeAndKeepToTheirTopLeft) {
    SpeciesArt art;
    art.sprites.push_back(solidSprite(40, 10, QColor(255, 0, 0), 0.5f));
    SpritePicture tall = solidSprite(8, 30, QColor(0, 0, 255), 1.0f);
    tall.mask.fill(128);  // half covered
    tall.base = {4, 0};
    tall.tip = {4, 30};
    art.sprites.push_back(tall);
    const auto tex = GpuShared::makeTextures(art);
    ASSERT_TRUE(tex.leaves && tex.edges && tex.spriteInfo);
    // The slice takes the widest width and the tallest height, here from different sprites: 40
    // from the first and 30 from the second.
    EXPECT_EQ(tex.leaves->width(), 40);
    EXPECT_EQ(tex.leaves->height(), 30);
    EXPECT_EQ(tex.leaves->layers(), 2);
    EXPECT_EQ(tex.edges->layers(), 2);
    EXPECT_EQ(tex.spriteCount, 2);
    // Two Float4 for each of the two sprites.
    EXPECT_EQ(tex.spriteInfo->length(), 4 * sizeof(Float4));

    const QImage first = tex.leaves->readImage(0, 0);
    // Pixel (39, 9) is the last one of the 40 by 10 sprite, so row 10 is the first that must be
    // empty.
    EXPECT_EQ(px(first, 39, 9), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(px(first, 39, 10)[3], 0) << "below the picture the slice is transparent";
    const QImage second = tex.leaves->readImage(0, 1);
    // Leaf colours are stored premultiplied: blue 255 at a coverage of 128/255 becomes 128, the
    // same as the alpha.
    EXPECT_EQ(px(second, 7, 29), (std::array<int, 4>{0, 0, 128, 128})) << "clipped by its half mask";
    EXPECT_EQ(px(second, 8, 0)[3], 0);

    const QImage firstEdges = tex.edges->readImage(0, 0);
    // 0.5 * 255 is 127.5, and rounding would give 128 instead.
    EXPECT_EQ(qGray(firstEdges.pixel(0, 0)), 127) << "0.5 truncated to a byte";
    EXPECT_EQ(qGray(firstEdges.pixel(0, 10)), 0);
    EXPECT_EQ(qGray(tex.edges->readImage(0, 1).pixel(7, 29)), 255);
}

TEST_F(GpuSharedTest, ASpeciesTexturesAreMadeOnceAndShared) {
    int made = 0;
    auto art = [&] {
        ++made;
        return defaultArt();
    };
    // The key alone decides: the second call finds the first result and does not run the art
    // function again.
    const auto first = shared->textures("gpu-shared-test", art);
    const auto second = shared->textures("gpu-shared-test", art);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first.bark, second.bark);
    EXPECT_EQ(first.leaves, second.leaves);
    EXPECT_EQ(first.spriteInfo, second.spriteInfo);
    // A new key gets its own textures even though the art function is the same.
    EXPECT_NE(shared->textures("gpu-shared-test-other", art).bark, first.bark);
}

TEST_F(GpuSharedTest, AStageThatDoesNotCompileGivesNoSharedStateAndSaysWhich) {
    PlantShaderSource broken = plantShaderSource();
    // The call to an undeclared function breaks the fragment stage alone, so the message must
    // carry both that stage's label and the GLSL compiler's own words.
    broken.copyFS += "\nvoid stray() { undefinedThing(); }\n";
    std::string error;
    EXPECT_EQ(GpuShared::make(shared->device, broken, &error), nullptr);
    EXPECT_NE(error.find("copyVS/copyFS fragment stage"), std::string::npos) << error;
    EXPECT_NE(error.find("undefinedThing"), std::string::npos) << error;
}

TEST_F(GpuSharedTest, WithoutADeviceThereIsNoSharedStateAndNoRenderer) {
    std::string error;
    // A missing device is not reported as an error here, unlike a failed compile; the null result
    // is the whole answer.
    EXPECT_EQ(GpuShared::make(nullptr, &error), nullptr);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(TreeRenderer::make(nullptr, testLook(), {}, {}), nullptr);
}

// The launch goes on exactly when the renderers can be made, and says which step failed when not.
TEST_F(GpuSharedTest, TheLaunchProbeAgreesWithTheSharedState) {
    const GpuProbe probe = probeRenderer();
    EXPECT_TRUE(probe.available) << probe.problem;
    EXPECT_EQ(probe.version, shared->device->version());
    EXPECT_EQ(probe.problem, "");

    bool asked = false;
    // Wraps a fixed answer in a callable that notes when it runs. The answer is captured by value
    // because the callable outlives this call's argument.
    auto context = [&asked](GpuProbe answer) {
        return [&asked, answer] {
            asked = true;
            return answer;
        };
    };
    // With a device but no shared state the programs are to blame, so the context is not asked.
    // Without a device, the context's answer explains the refusal.
    const struct {
        const char* name;
        const GpuDevice* device;
        GpuProbe context;
        bool asks;
        const char* problem;
    } cases[] = {
        {"programs that do not build", shared->device, {true, "r", "4.5", ""}, false, "programmi 2D"},
        {"only an older context", nullptr, {true, "r", "3.3 (Core Profile)", ""}, true, "4.5 core"},
        {"no EGL display", nullptr, {false, "", "", "nessun display EGL"}, true, "nessun display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is shared by all rows, so a call in one row would otherwise count for the next.
        asked = false;
        const GpuProbe refused = rendererProbe(nullptr, c.device, context(c.context));
        EXPECT_FALSE(refused.available);
        EXPECT_EQ(asked, c.asks);
        EXPECT_NE(refused.problem.find(c.problem), std::string::npos) << refused.problem;
    }
    // Once the shared state exists, the probe succeeds even with a context that would report a
    // failure.
    EXPECT_TRUE(rendererProbe(shared, nullptr, context({false, "", "", "x"})).available);
}

// Run only in a child process whose EGL loader finds no driver.
TEST(GpuSharedAbsent, DISABLED_NoDriverChild) {
    EXPECT_EQ(GpuDevice::shared(), nullptr);
    EXPECT_EQ(GpuShared::shared(), nullptr);
    const GpuProbe probe = probeRenderer();
    EXPECT_FALSE(probe.available);
    EXPECT_NE(probe.problem, "");
    EXPECT_EQ(TreeRenderer::make(GpuShared::shared(), testLook(), {}, {}), nullptr);
    // This call takes no device, so it has to notice the absence itself, even with a real bark
    // picture to upload.
    EXPECT_EQ(GpuShared::makeTextures(SpeciesArt{solidBark(Qt::red), {}}).bark, nullptr);
}

TEST(GpuSharedAbsent, WithoutADriverNothingIsMadeNothingIsLoggedAndNothingCrashes) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // When this variable is set, the EGL loader reads just the vendor files it names, so a missing
    // path leaves it without a driver.
    env.insert("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json");
    env.remove("DISPLAY");
    child.setProcessEnvironment(env);
    const auto self = QString::fromLocal8Bit(::testing::internal::GetArgvs().front().c_str());
    // The DISABLED_ prefix keeps the child test out of normal runs, so it needs the extra flag as
    // well as the filter.
    child.start(self,
                {"--gtest_filter=GpuSharedAbsent.DISABLED_NoDriverChild", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string out = child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out;
    // A filter that matches no test also exits with 0, so this line proves that the child test
    // really ran.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    EXPECT_EQ(out.find("errore"), std::string::npos) << out;
}

}  // namespace
}  // namespace verdany::test
