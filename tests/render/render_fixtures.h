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
#include "render/tree_renderer.h"

namespace verdany::testing {

inline Float4 f4(double x, double y, double z, double w) { return {float(x), float(y), float(z), float(w)}; }

// A bark piece from a to b that does not change during the cycle.
inline WoodInst stillWood(Point a, Point b, double radius, double exposure = 0.55) {
    WoodInst w;
    w.ab0 = w.ab1 = f4(a.x, a.y, b.x, b.y);
    w.r = f4(radius, radius, radius, radius);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    w.arc = f4(0, length, 0, length);
    w.ex = f4(exposure, exposure, 1, 1);
    w.misc = f4(0, 0, 0, 1000);
    return w;
}

// A bark piece that moves by `by` from the start of the cycle to its end.
inline WoodInst movingWood(Point a, Point b, double radius, Point by) {
    WoodInst w = stillWood(a, b, radius);
    w.ab1 = f4(a.x + by.x, a.y + by.y, b.x + by.x, b.y + by.y);
    return w;
}

// A leaf of picture `sprite` at p pointing along `angle`, `size` points long, tinted with the given
// colour at amount 0 (the picture's own colours).
inline LeafInst stillLeaf(Point p, double angle, double size, int sprite = 0, RGB tint = {0.5, 0.7, 0.3},
                          double amount = 0) {
    LeafInst l;
    l.p = f4(p.x, p.y, p.x, p.y);
    l.ang = f4(angle, angle, size, size);
    l.tilt = f4(1, 1, 1, 1);
    l.c0 = l.c1 = f4(tint.r, tint.g, tint.b, amount);
    l.fall = f4(sprite + 0.25, 0, 0, 0);
    return l;
}

inline LeafInst movingLeaf(Point p, double angle, double size, Point by) {
    LeafInst l = stillLeaf(p, angle, size);
    l.p = f4(p.x, p.y, p.x + by.x, p.y + by.y);
    return l;
}

// The change marking of a scene: timing flags, still and moving instances and the 8-point cells where
// wood changes, by the rules the renderer's cache relies on.
inline void markScene(SceneData& s) {
    auto cellsOf = [](double x0, double y0, double x1, double y1) {
        std::set<std::pair<int, int>> cells;
        const int c0 = std::max(0, int(std::floor(x0 / woodTile)));
        const int c1 = std::max(0, int(std::floor(x1 / woodTile)));
        const int r0 = std::max(0, int(std::floor(y0 / woodTile)));
        const int r1 = std::max(0, int(std::floor(y1 / woodTile)));
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r) cells.insert({c, r});
        return cells;
    };
    std::vector<std::set<std::pair<int, int>>> woodCells;
    std::set<std::pair<int, int>> changed;
    std::set<std::pair<int, int>> fast;
    for (WoodInst& w : s.wood) {
        const float grow =
            std::max({std::max({w.r.x, w.r.y, w.r.z, w.r.w}), 0.02f}) + 1.5f;
        const float x0 = std::min({w.ab0.x, w.ab0.z, w.ab1.x, w.ab1.z}) - grow;
        const float x1 = std::max({w.ab0.x, w.ab0.z, w.ab1.x, w.ab1.z}) + grow;
        const float y0 = std::min({w.ab0.y, w.ab0.w, w.ab1.y, w.ab1.w}) - grow;
        const float y1 = std::max({w.ab0.y, w.ab0.w, w.ab1.y, w.ab1.w}) + grow;
        woodCells.push_back(cellsOf(x0, y0, x1, y1));
        const float move = std::max({std::abs(w.ab1.x - w.ab0.x), std::abs(w.ab1.y - w.ab0.y),
                                     std::abs(w.ab1.z - w.ab0.z), std::abs(w.ab1.w - w.ab0.w),
                                     std::abs(w.r.z - w.r.x), std::abs(w.r.w - w.r.y)});
        w.color.w = move > fastMove ? 1 : 0;
        const bool changes = move > 0.05f || std::abs(w.ex.y - w.ex.x) > 0.01f || std::abs(w.ex.w - w.ex.z) > 0.001f;
        if (changes) changed.insert(woodCells.back().begin(), woodCells.back().end());
        if (move > fastMove) fast.insert(woodCells.back().begin(), woodCells.back().end());
    }
    auto rects = [](const std::set<std::pair<int, int>>& cells) {
        std::vector<Rect> out;
        for (auto [c, r] : cells) out.push_back({c * woodTile, r * woodTile, woodTile, woodTile});
        return out;
    };
    auto touches = [](const std::set<std::pair<int, int>>& cells, const std::set<std::pair<int, int>>& set) {
        return std::any_of(cells.begin(), cells.end(), [&](auto c) { return set.count(c) > 0; });
    };
    s.slowTiles = rects(changed);
    s.fastTiles = rects(fast);
    s.slowWood.clear();
    s.fastWood.clear();
    for (size_t i = 0; i < s.wood.size(); ++i) {
        if (touches(woodCells[i], changed)) s.slowWood.push_back(s.wood[i]);
        if (touches(woodCells[i], fast)) s.fastWood.push_back(s.wood[i]);
    }
    s.movingLeaves.clear();
    s.stillLeaves.clear();
    s.fastLeaves.clear();
    for (LeafInst& l : s.leaves) {
        const float big = std::max(l.ang.z, l.ang.w);
        const float move = std::max({std::abs(l.ang.w - l.ang.z), std::abs(l.p.z - l.p.x), std::abs(l.p.w - l.p.y),
                                     std::abs(l.ang.y - l.ang.x) * big, std::abs(l.tilt.y - l.tilt.x) * big});
        l.fall.y = move > fastMove ? 1 : 0;
        if (move > fastMove) {
            s.movingLeaves.push_back(l);
            continue;
        }
        s.stillLeaves.push_back(l);
        std::set<std::pair<int, int>> box;
        for (int end = 0; end < 2; ++end) {
            const double px = end ? l.p.z : l.p.x;
            const double py = end ? l.p.w : l.p.y;
            const double angle = end ? l.ang.y : l.ang.x;
            const double size = end ? l.ang.w : l.ang.z;
            const double tx = px + std::cos(angle) * size * 1.05;
            const double ty = py + std::sin(angle) * size * 1.05;
            const double grow = 0.33 * size + 1.5;
            auto cells = cellsOf(std::min(px, tx) - grow, std::min(py, ty) - grow, std::max(px, tx) + grow,
                                 std::max(py, ty) + grow);
            box.insert(cells.begin(), cells.end());
        }
        if (touches(box, fast)) s.fastLeaves.push_back(l);
    }
}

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
    sprite.edge.assign(static_cast<size_t>(w * h), edgeValue);
    return sprite;
}

inline QImage solidBark(QColor color, int side = 16) {
    QImage bark(side, side, QImage::Format_RGBA8888_Premultiplied);
    bark.fill(color);
    return bark;
}

inline Look testLook() {
    Look look;
    look.barkYoung = {0.5, 0.6, 0.3};
    look.barkOld = {0.4, 0.3, 0.2};
    look.scale = 1;
    return look;
}

inline std::array<int, 4> px(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
}

// The largest difference of any channel of any pixel of two images of one size.
inline int maxDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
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
        ASSERT_NE(shared, nullptr) << "the 2D pipelines need an OpenGL 4.5 core context";
    }

    std::unique_ptr<TreeRenderer> renderer(SpeciesArt art, TreeRenderer::KitValues kit = {26, 0}) {
        auto made = TreeRenderer::make(shared, testLook(), kit, GpuShared::makeTextures(art));
        EXPECT_NE(made, nullptr);
        return made;
    }

    static SpeciesArt defaultArt() {
        SpeciesArt art;
        art.bark = solidBark(QColor(90, 70, 50));
        art.sprites.push_back(solidSprite(40, 20, QColor(40, 160, 60)));
        return art;
    }

    // One frame encoded into a new target and read back.
    QImage frame(TreeRenderer& r, const Rect& view, double pxPerPt, double progress,
                 std::optional<double> slow = std::nullopt) {
        if (target == nullptr || target->width() != int(view.width * pxPerPt) ||
            target->height() != int(view.height * pxPerPt)) {
            GpuTextureDesc desc;
            desc.width = int(view.width * pxPerPt);
            desc.height = int(view.height * pxPerPt);
            desc.renderTarget = true;
            target = GpuTexture::make(desc);
        }
        auto commands = shared->makeCommandBuffer();
        r.encode(*commands, *target, view, pxPerPt, progress, slow, appEpoch(), 0);
        commands->commit();
        commands->waitUntilCompleted();
        return GpuShared::readImage(*target).value_or(QImage());
    }

    GpuShared* shared = nullptr;
    std::shared_ptr<GpuTexture> target;
};

}  // namespace verdany::testing
