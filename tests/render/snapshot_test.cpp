#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <cmath>

#include "core/species.h"
#include "render/looks.h"
#include "render/photo_kit.h"
#include "render/render_fixtures.h"
#include "render/texture_files.h"

namespace verdany::test {
namespace {

// A leaf picture: an ellipse with a lighter middle, a midrib and a soft mask; its edge field is the
// depth inside the ellipse, 0 at the margin and 1 at the centre.
SpritePicture ellipseLeaf(int w, int h, QColor color) {
    SpritePicture sprite;
    sprite.img = QImage(w, h, QImage::Format_RGBA8888_Premultiplied);
    sprite.mask = QImage(w, h, QImage::Format_Grayscale8);
    sprite.edge.assign(static_cast<size_t>(w * h), 0);
    sprite.edgeWidth = w;
    sprite.edgeHeight = h;
    const double a = w / 2.0 - 2;
    const double b = h / 2.0 - 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - w / 2.0) / a;
            const double dy = (y + 0.5 - h / 2.0) / b;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double light = 1.1 - 0.25 * r - (std::abs(y + 0.5 - h / 2.0) < 1.2 ? -0.15 : 0);
            sprite.img.setPixelColor(
                x, y,
                QColor(std::min(255, int(color.red() * light)), std::min(255, int(color.green() * light)),
                       std::min(255, int(color.blue() * light))));
            const double cover = std::clamp((1 - r) * a + 0.5, 0.0, 1.0);
            sprite.mask.scanLine(y)[x] = uchar(cover * 255);
            sprite.edge[static_cast<size_t>(y * w + x)] = float(std::clamp(1 - r, 0.0, 1.0));
        }
    }
    sprite.base = {0, h / 2.0};
    sprite.tip = {double(w), h / 2.0};
    return sprite;
}

QImage grainBark() {
    QImage bark(256, 256, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double fissure = std::pow(std::abs(std::sin(x * 0.098 + 1.7 * std::sin(y * 0.049))), 6);
            const int grain = int(30 * std::sin(x * 0.7 + y * 0.05));
            const double k = 1 - 0.55 * fissure;
            bark.setPixelColor(x, y,
                               QColor(int((120 + grain) * k), int((100 + grain) * k), int((80 + grain) * k)));
        }
    }
    return bark;
}

QString snapshotPath(const char* name) {
    QDir().mkpath("snapshots");
    return QString("snapshots/") + name + ".png";
}

// Share of pixels with any coverage.
double covered(const QImage& image) {
    int64_t count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    }
    return double(count) / (double(image.width()) * image.height());
}

class SnapshotTest : public RendererTest {
protected:
    SpeciesArt art() {
        SpeciesArt made;
        made.bark = grainBark();
        made.sprites.push_back(ellipseLeaf(256, 110, QColor(70, 150, 60)));
        made.sprites.push_back(ellipseLeaf(256, 80, QColor(90, 160, 50)));
        return made;
    }
};

// Pictures to look at, written beside the test program; the checks only guard against an empty picture.
TEST_F(SnapshotTest, WritesPicturesOfAPlantItsWoodAndItsLeafLooks) {
    auto r = renderer(art(), {26, 0.35});

    const SceneData plant = syntheticPlant(150, 260, 3, 2, 11);
    const Rect plantView{0, 0, 300, 300};
    const auto whole = r->image(plant, plantView, 2, 1, 0);
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(whole->save(snapshotPath("plant")));
    EXPECT_GT(covered(*whole), 0.15);

    // Wood close up: volume bands 0 to 3, a lateral joined by a collar, a cut stub and buds.
    SceneData wood;
    for (int band = 0; band < 4; ++band) {
        WoodInst w = stillWood({12.0 + 22 * band, 4}, {12.0 + 22 * band, 56}, 6, 0.3);
        w.misc.y = float(band);
        wood.wood.push_back(w);
    }
    WoodInst lateral = stillWood({100, 20}, {124, 44}, 2.2, 0.6);
    lateral.collar = f4(100, 20, std::acos(-1) / 2, 6);
    wood.wood.push_back(stillWood({100, 4}, {100, 58}, 6, 0.6));
    wood.wood.push_back(lateral);
    WoodInst stub = stillWood({124, 44}, {125.5, 45.5}, 2.2);
    stub.misc = f4(2, 0, 0, 1000);
    stub.color = f4(0.9, 0.8, 0.6, 0);
    wood.wood.push_back(stub);
    for (int i = 0; i < 3; ++i) {
        WoodInst bud =
            stillWood({100, 58.0}, {100 + 5 * std::cos(1 + i * 0.6), 58 + 5 * std::sin(1 + i * 0.6)}, 1);
        bud.misc = f4(1, 0, 0, 1000);
        bud.r = f4(0.42 * 2, 0.14 * 2, 0.42 * 2, 0.14 * 2);
        bud.color = f4(0.52, 0.31, 0.18, 0);
        wood.wood.push_back(bud);
    }
    const auto close = r->image(wood, {0, 0, 140, 70}, 6, 1, 0);
    ASSERT_TRUE(close.has_value());
    EXPECT_TRUE(close->save(snapshotPath("wood")));
    EXPECT_GT(covered(*close), 0.2);

    // Leaves: fresh, thirsty at four stages, dried, an old ivy leaf's rim, and tinted.
    SceneData leaves;
    const double edges[] = {0, 0.3, 0.6, 1.0, 1.5, 2.0, -1.0};
    for (int i = 0; i < 7; ++i) {
        LeafInst leaf = stillLeaf({4.0 + 34 * i, 20}, 0, 30, 0, {0.35, 0.6, 0.25}, 0.3);
        leaf.fall.x = 0.37f + float(i) * 0.05f;
        leaf.fall.z = leaf.fall.w = float(edges[i]);
        leaves.leaves.push_back(leaf);
    }
    const auto looks = r->image(leaves, {0, 0, 240, 40}, 4, 1, 0);
    ASSERT_TRUE(looks.has_value());
    EXPECT_TRUE(looks->save(snapshotPath("leaves")));
    EXPECT_GT(covered(*looks), 0.2);
}

// Each species' own kit and look on the same synthetic plant: its bark, leaf pictures and flowers as the
// renderer draws them. The plants' shapes are not the species' own; those come from growing them.
TEST_F(SnapshotTest, WritesEverySpeciesKitOnASyntheticPlant) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    for (const Species& species : Species::presets()) {
        SCOPED_TRACE(species.id);
        auto r = TreeRenderer::make(species, species);
        ASSERT_NE(r, nullptr);
        const Look look = lookOf(species);
        const PhotoKit kit = LeafCache::shared().kit(species);
        const int sprites = int(kit.leaves.size() + kit.flowers.size());
        EXPECT_GT(sprites, 0);
        const double leafSize = chosenDensity(look).size * (look.shape == LeafShape::needles ? 2.4 : 1);
        const SceneData plant = syntheticPlant(150, 260, 3, sprites, 11, leafSize, look.leaf, 0.35);
        const auto image = r->image(plant, {0, 0, 300, 300}, 2, 1, 0);
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(image->save(snapshotPath(("species-" + species.id).c_str())));
        EXPECT_GT(covered(*image), 0.1);
    }
}

}  // namespace
}  // namespace verdany::test
