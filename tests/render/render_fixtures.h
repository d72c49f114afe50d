/*
 * Builds small uniform pictures and renders single frames from them, so that a test can compare
 * pixels with known colours. A test passes a SpeciesArt to `renderer`, hands the result to
 * `frame`, and checks the returned image with `px` or `maxDifference`. The fixture holds the
 * shared GPU objects and one render target, which successive frames reuse as long as their pixel
 * size stays the same.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include <QImage>

#include "core/look.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_context.h"
#include "platform/gpu_device.h"
#include "platform/gpu_texture.h"
#include "render/gpu_shared.h"
#include "render/scene_data.h"
#include "render/scene_fixtures.h"
#include "render/tree_renderer.h"

namespace verdany::test {

// A picture filled with one opaque colour, with a full mask, its base at the middle of its left edge
// and its tip at the middle of its right edge.
inline SpritePicture solidSprite(int w, int h, QColor color, float edgeValue = 0.5f) {
    SpritePicture sprite;
    sprite.img = QImage(w, h, QImage::Format_RGBA8888_Premultiplied);
    sprite.img.fill(color);
    sprite.mask = QImage(w, h, QImage::Format_Grayscale8);
    sprite.mask.fill(255);
    sprite.base = {0, h / 2.0};
    sprite.tip = {double(w), h / 2.0};
    sprite.edgeWidth = w;
    sprite.edgeHeight = h;
    // The edge field needs one value per pixel, row by row, to agree with edgeWidth and
    // edgeHeight: a 40 by 20 picture gets 800 values.
    sprite.edge.assign(static_cast<size_t>(w * h), edgeValue);
    return sprite;
}

inline QImage solidBark(QColor color, int side = 16) {
    QImage bark(side, side, QImage::Format_RGBA8888_Premultiplied);
    bark.fill(color);
    return bark;
}

inline std::array<int, 4> px(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
}

// The largest difference of any channel of any pixel of two images of one size.
inline int maxDifference(const QImage& a, const QImage& b) {
    // Channels differ by at most 255, so 256 fails every tolerance a test could sensibly set.
    if (a.size() != b.size()) return 256;
    // Both images are brought to one byte layout first, because the loop compares raw bytes, four
    // to a pixel, and leaves out any padding at the end of a line.
    const QImage ca = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage cb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < ca.height(); ++y) {
        const auto* ra = reinterpret_cast<const uchar*>(ca.constScanLine(y));
        const auto* rb = reinterpret_cast<const uchar*>(cb.constScanLine(y));
        for (int i = 0; i < ca.width() * 4; ++i) worst = std::max(worst, std::abs(int(ra[i]) - int(rb[i])));
    }
    return worst;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        shared = GpuShared::shared();
        // A fatal failure here keeps the test body from running, so tests may use `shared` without
        // checking it.
        ASSERT_NE(shared, nullptr) << "the 2D pipelines need an OpenGL 4.5 core context";
    }

    std::unique_ptr<TreeRenderer> renderer(SpeciesArt art, TreeRenderer::KitValues kit = {26, 0}) {
        auto made = TreeRenderer::make(shared, testLook(), kit, GpuShared::makeTextures(art));
        // ASSERT_NE would not compile in a function that returns a value, so after a failure the
        // caller still receives the null pointer.
        EXPECT_NE(made, nullptr);
        return made;
    }

    static SpeciesArt defaultArt() {
        SpeciesArt art;
        art.bark = solidBark(QColor(90, 70, 50));
        art.sprites.push_back(solidSprite(40, 20, QColor(40, 160, 60)));
        return art;
    }

    // One frame encoded into a new target and read back; `slowSteps` per cycle when the slow rhythm is
    // given.
    QImage frame(TreeRenderer& r, const Rect& view, double pxPerPt, double progress,
                 std::optional<double> slow = std::nullopt, double slowSteps = 12) {
        // Both sides truncate to int in the same way, so a fractional size does not force a new
        // target on each call.
        if (target == nullptr || target->width() != int(view.width * pxPerPt) ||
            target->height() != int(view.height * pxPerPt)) {
            GpuTextureDesc desc;
            desc.width = int(view.width * pxPerPt);
            desc.height = int(view.height * pxPerPt);
            desc.renderTarget = true;
            target = GpuTexture::make(desc);
        }
        auto commands = shared->makeCommandBuffer();
        r.encode(*commands, *target,
                 {.view = view,
                  .pxPerPt = pxPerPt,
                  .progress = progress,
                  .slowProgress = slow,
                  .slowSteps = slow ? slowSteps : 0,
                  .now = appEpoch()});
        // The read back must wait for the GPU to finish, or the image could miss this frame's
        // drawing. A failed read gives a null image.
        commands->commit();
        commands->waitUntilCompleted();
        return GpuShared::readImage(*target).value_or(QImage());
    }

    GpuShared* shared = nullptr;
    std::shared_ptr<GpuTexture> target;
};

}  // namespace verdany::test
