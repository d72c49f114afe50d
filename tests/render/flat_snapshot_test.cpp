#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/looks.h"
#include "render/photo_kit.h"
#include "render/scene_builder.h"
#include "render/texture_files.h"
#include "render/tree_renderer.h"

// The sanitized suite grows every species a few weeks; the optimized build of the same test grows them
// VERDANY_SNAPSHOT_DAYS days.
#ifndef VERDANY_SNAPSHOT_DAYS
#define VERDANY_SNAPSHOT_DAYS 24
#define VERDANY_SNAPSHOT_SUITE FlatSnapshotShortRun
#endif

namespace verdany::test {
namespace {

constexpr int64_t kDays = VERDANY_SNAPSHOT_DAYS;
constexpr Point kBase{600, 40};
constexpr double kLongSide = 800;  // pixels of the longer side of a picture

// The last cycle of a plant grown day by day under automatic care in open light, as the work queue
// hands it to the renderer: the scene from the draw state of the day before to the last one.
struct Grown {
    std::string id;
    SceneData scene;
    Rect bounds = Rect::null();
};

Grown grow(const Species& species) {
    GrowthModel m(species, kBase, 2024, 1);
    m.care.automatic = true;
    LightField light({1200, 900}, 8);
    for (int64_t day = 1; day < kDays; ++day) m.step(light);
    const auto before = makeDrawState(drawnModel(m), light);
    m.step(light);
    const auto after = makeDrawState(drawnModel(m), light);
    return {species.id, buildScene(before.get(), *after), after->bounds};
}

// The plant's bounds with a margin, so that nothing drawn may touch the picture's edge.
Rect framing(const Rect& bounds) {
    const double margin = 0.04 * std::max(bounds.width, bounds.height) + 4;
    return {bounds.minX() - margin, bounds.minY() - margin, bounds.width + 2 * margin,
            bounds.height + 2 * margin};
}

// The pixels of a plant's picture, told apart by a second picture of its wood alone: leaf pixels are
// those the leaves cover or change, wood pixels those the wood alone gives unchanged.
struct Census {
    double covered = 0;          // share of all pixels with any coverage
    double woodCovered = 0;      // share of all pixels that the wood alone covers
    double leafy = 0;            // share of the covered pixels
    double woody = 0;            // share of the covered pixels
    int64_t rimCovered = 0;      // covered pixels on the picture's outermost two rows and columns
    double leafHue = 0;          // degrees from the mean colour of the leaf pixels to the look's leaf colours
    double barkLike = 0;         // share of the wood pixels grey or of a hue near the look's bark colours
    double nearWood = 0;         // share of the leaf pixels within a leaf's reach of the wood
    bool woodAtTheBase = false;  // the wood alone covers the plant's base point
};

struct Hsv {
    double hue = 0;  // degrees
    double saturation = 0;
};

Hsv hsvOf(double r, double g, double b) {
    float h = 0, s = 0, v = 0;
    QColor::fromRgbF(float(std::clamp(r, 0.0, 1.0)), float(std::clamp(g, 0.0, 1.0)),
                     float(std::clamp(b, 0.0, 1.0)))
        .getHsvF(&h, &s, &v);
    return {std::max(h, 0.0f) * 360.0, s};
}

double hueApart(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

// 1 where `mask` has a set pixel within `reach` pixels along both axes.
std::vector<uint8_t> dilated(const std::vector<uint8_t>& mask, int w, int h, int reach) {
    std::vector<uint8_t> across(mask.size(), 0), out(mask.size(), 0);
    auto pass = [reach](const uint8_t* in, uint8_t* result, int n, int stride) {
        int count = 0;
        for (int i = 0; i < std::min(reach, n); ++i) count += in[i * stride];
        for (int i = 0; i < n; ++i) {
            if (i + reach < n) count += in[(i + reach) * stride];
            if (i - reach - 1 >= 0) count -= in[(i - reach - 1) * stride];
            result[i * stride] = count > 0;
        }
    };
    for (int y = 0; y < h; ++y) pass(&mask[size_t(y) * w], &across[size_t(y) * w], w, 1);
    for (int x = 0; x < w; ++x) pass(&across[size_t(x)], &out[size_t(x)], h, w);
    return out;
}

Census census(const QImage& plant, const QImage& woodAlone, const Look& look, int reach, QPoint base) {
    const QImage full = plant.convertToFormat(QImage::Format_ARGB32);
    const QImage wood = woodAlone.convertToFormat(QImage::Format_ARGB32);
    const int w = full.width();
    const int h = full.height();
    Census c;
    std::vector<uint8_t> woodMask(size_t(w) * h, 0), leafMask(size_t(w) * h, 0);
    int64_t covered = 0, solid = 0, leafy = 0, woody = 0;
    double leafSum[3] = {0, 0, 0};
    int64_t barkLike = 0;
    const double barkHues[2] = {hsvOf(look.barkOld.r, look.barkOld.g, look.barkOld.b).hue,
                                hsvOf(look.barkYoung.r, look.barkYoung.g, look.barkYoung.b).hue};
    for (int y = 0; y < h; ++y) {
        const auto* f = reinterpret_cast<const QRgb*>(full.constScanLine(y));
        const auto* o = reinterpret_cast<const QRgb*>(wood.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            woodMask[size_t(y) * w + x] = qAlpha(o[x]) > 0;
            if (qAlpha(f[x]) == 0) continue;
            ++covered;
            if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) ++c.rimCovered;
            if (qAlpha(f[x]) < 128) continue;
            ++solid;
            const int change =
                std::max({std::abs(qRed(f[x]) - qRed(o[x])), std::abs(qGreen(f[x]) - qGreen(o[x])),
                          std::abs(qBlue(f[x]) - qBlue(o[x])), std::abs(qAlpha(f[x]) - qAlpha(o[x]))});
            const double rgb[3] = {qRed(f[x]) / 255.0, qGreen(f[x]) / 255.0, qBlue(f[x]) / 255.0};
            if (change > 6) {
                ++leafy;
                leafMask[size_t(y) * w + x] = 1;
                for (int k = 0; k < 3; ++k) leafSum[k] += rgb[k];
            } else {
                ++woody;
                const Hsv here = hsvOf(rgb[0], rgb[1], rgb[2]);
                barkLike += here.saturation < 0.15 || hueApart(here.hue, barkHues[0]) < 30 ||
                            hueApart(here.hue, barkHues[1]) < 30;
            }
        }
    }
    c.covered = double(covered) / (double(w) * h);
    c.woodCovered = double(std::count(woodMask.begin(), woodMask.end(), 1)) / (double(w) * h);
    c.leafy = solid > 0 ? double(leafy) / double(solid) : 0;
    c.woody = solid > 0 ? double(woody) / double(solid) : 0;
    if (leafy > 0) {
        const double hue = hsvOf(leafSum[0] / leafy, leafSum[1] / leafy, leafSum[2] / leafy).hue;
        c.leafHue = std::min(hueApart(hue, hsvOf(look.leaf.r, look.leaf.g, look.leaf.b).hue),
                             hueApart(hue, hsvOf(look.young.r, look.young.g, look.young.b).hue));
    }
    c.barkLike = woody > 0 ? double(barkLike) / double(woody) : 0;
    const std::vector<uint8_t> reachable = dilated(woodMask, w, h, reach);
    int64_t near = 0;
    for (size_t i = 0; i < leafMask.size(); ++i) near += leafMask[i] && reachable[i];
    c.nearWood = leafy > 0 ? double(near) / double(leafy) : 0;
    for (int y = base.y() - 3; y <= base.y() + 3; ++y)
        for (int x = base.x() - 3; x <= base.x() + 3; ++x)
            if (x >= 0 && y >= 0 && x < w && y < h && woodMask[size_t(y) * w + x]) c.woodAtTheBase = true;
    return c;
}

QString picturePath(const std::string& id) {
    const std::string suffix = kDays == 300 ? "" : "-" + std::to_string(kDays) + "-days";
    return QString::fromStdString(std::string(VERDANY_SNAPSHOT2D_DIR) + "/" + id + suffix + ".png");
}

// Pictures to look at, in the build tree: every species grown by its own habit and drawn flat at the
// end of its last cycle. Each picture is read back from its file and checked for a plant that is all
// inside the frame and shows both wood and foliage.
TEST(VERDANY_SNAPSHOT_SUITE, WritesEverySpeciesGrownDayByDay) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    ASSERT_NE(GpuShared::shared(), nullptr) << "the 2D pipelines need an OpenGL 4.5 core context";
    ASSERT_TRUE(QDir().mkpath(VERDANY_SNAPSHOT2D_DIR));

    std::vector<std::future<Grown>> growing;
    for (const Species& species : Species::presets())
        growing.push_back(std::async(std::launch::async, [&species] { return grow(species); }));

    for (auto& future : growing) {
        const Grown g = future.get();
        SCOPED_TRACE(g.id);
        const Species species = *Species::preset(g.id);
        ASSERT_FALSE(g.bounds.isNull());
        auto renderer = TreeRenderer::make(species, species);
        ASSERT_NE(renderer, nullptr);
        const Rect view = framing(g.bounds);
        const double pxPerPt = std::min(3.0, kLongSide / std::max(view.width, view.height));
        const auto image = renderer->image(g.scene, view, pxPerPt, 1, kBase.y);
        ASSERT_TRUE(image.has_value());
        const QString path = picturePath(g.id);
        ASSERT_TRUE(image->save(path));
        renderer->skipLeaves = true;
        const auto woodAlone = renderer->image(g.scene, view, pxPerPt, 1, kBase.y);
        ASSERT_TRUE(woodAlone.has_value());

        ASSERT_GT(QFileInfo(path).size(), 0);
        const QImage written(path);
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(written.size(), image->size());
        const QPoint base(int((kBase.x - view.x) * pxPerPt), int((view.y + view.height - kBase.y) * pxPerPt));
        // Rosette leaves are drawn with the leaves and reach their full length from the trunk.
        const double leafReach = species.rosette() ? species.rosette()->leafLength * species.scale.value_or(1)
                                                   : artMargin(species);
        const int reach = int(std::ceil(leafReach * pxPerPt));
        const Census c = census(written, *woodAlone, lookOf(species), reach, base);
        EXPECT_GT(c.covered, 0.04);
        EXPECT_GT(c.leafy, 0.15) << "foliage share of the covered pixels";
        EXPECT_GT(c.woodCovered, 0.01) << "share of the picture the wood alone covers";
        EXPECT_GT(c.woody, 0.001) << "share of the covered pixels where the wood shows";
        EXPECT_LT(c.leafHue, 30) << "the leaves take their species' colours";
        EXPECT_GT(c.barkLike, 0.6) << "the wood takes its bark colours";
        EXPECT_GT(c.nearWood, 0.97) << "leaves sit on the wood";
        EXPECT_TRUE(c.woodAtTheBase) << "the plant stands upright on its base";
        EXPECT_EQ(c.rimCovered, 0) << "the plant reaches out of its own bounds";
    }
}

}  // namespace
}  // namespace verdany::test
