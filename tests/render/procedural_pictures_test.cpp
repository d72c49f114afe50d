#include <cmath>
#include <filesystem>
#include <numbers>

#include <gtest/gtest.h>

#include "render/hash01.h"
#include "render/procedural_leaves.h"
#include "render/prunus_pictures.h"
#include "render/sprite_mask.h"

namespace verdany {
namespace {

// Saves a picture for a person to look at; the build tree keeps the latest run.
void keep(const QImage& image, const std::string& name) {
    std::filesystem::create_directories(VERDANY_PICTURE_DIR);
    image.save(QString::fromStdString(std::string(VERDANY_PICTURE_DIR) + "/" + name + ".png"));
}

int maskAt(const Sprite& s, double x, double yFromBottom) {
    const int row = s.mask.height() - 1 - static_cast<int>(yFromBottom);
    return s.mask.constScanLine(row)[static_cast<int>(x)];
}

TEST(ProceduralPicturesTest, SizesBasesAndTips) {
    struct Row {
        const char* name;
        Sprite sprite;
        int w, h;
        Point base, tip;
    };
    const Sprite ivy5 = ivyLeaf(1, 5);
    const std::vector<Sprite> flower = PrunusFlower3D::sprites();
    const std::vector<Row> rows{
        {"fir", firSpray(2, 1), 512, 256, {6, 128}, {502, 134}},
        {"ivy", ivy5, 448, 384, {6, 192}, ivy5.tip},
        {"yucca", yuccaLeaves()[3], 128, 128, {0, 64}, {128, 64}},
        {"prunus leaf", prunusLeaf(1, PrunusLeafStyle::serrate), 448, 256, {6, 128}, {440, 128}},
        {"petal", flower[0], 128, 128, {3, 64}, {117, 64}},
        {"sepal", flower[PrunusFlower3D::sepal], 128, 128, {3, 64}, {117, 64}},
        {"stamens", flower[PrunusFlower3D::stamens], 128, 128, {64, 3}, {64, 123}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.sprite.img.size(), QSize(row.w, row.h));
        EXPECT_EQ(row.sprite.mask.size(), QSize(row.w, row.h));
        EXPECT_EQ(row.sprite.img.format(), QImage::Format_RGBX8888);
        EXPECT_EQ(row.sprite.mask.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(row.sprite.base, row.base);
        EXPECT_EQ(row.sprite.tip, row.tip);
    }
    // The ivy's tip is the middle lobe's point on the line through the base, to its right.
    EXPECT_DOUBLE_EQ(ivy5.tip.y, 192);
    EXPECT_GT(ivy5.tip.x, 300);
    EXPECT_EQ(flower.size(), size_t(PrunusFlower3D::count));
}

TEST(ProceduralPicturesTest, MasksFollowTheDrawing) {
    const std::vector<Sprite> yucca = yuccaLeaves();
    ASSERT_EQ(yucca.size(), 4u);
    // Straight pieces mask the rectangle from y 10 to 118, and are the same picture.
    EXPECT_EQ(maskAt(yucca[0], 64, 64), 255);
    EXPECT_EQ(maskAt(yucca[0], 2, 11), 255);
    EXPECT_EQ(maskAt(yucca[0], 64, 5), 0);
    EXPECT_EQ(maskAt(yucca[0], 64, 122), 0);
    EXPECT_EQ(yucca[0], yucca[1]);
    // The end piece narrows to a point at x = 128.
    EXPECT_EQ(maskAt(yucca[3], 125, 80), 0);
    EXPECT_EQ(maskAt(yucca[3], 120, 64), 255);
    EXPECT_EQ(maskAt(yucca[3], 4, 64 + 30), 255);

    const Sprite fir = firSpray(1, 0);
    EXPECT_EQ(maskAt(fir, 250, 131), 255);  // on the main twig
    EXPECT_EQ(maskAt(fir, 250, 250), 0);
    // Outside the drawing the picture shows its ground colour.
    EXPECT_EQ(fir.img.pixel(250, 2), qRgb(92, 148, 92));

    const Sprite leaf = prunusLeaf(2, PrunusLeafStyle::smooth);
    EXPECT_EQ(maskAt(leaf, 220, 128), 255);
    EXPECT_EQ(maskAt(leaf, 445, 250), 0);
}

TEST(ProceduralPicturesTest, SpriteMaskOfClearAndOpaqueImages) {
    QImage clear(5, 4, QImage::Format_RGBA8888_Premultiplied);
    clear.fill(Qt::transparent);
    QImage solid(5, 4, QImage::Format_RGBX8888);
    solid.fill(QColor(1, 2, 3));
    const QImage a = spriteMask(clear);
    const QImage b = spriteMask(solid);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(a.constScanLine(y)[x], 0);
            EXPECT_EQ(b.constScanLine(y)[x], 255);
        }
}

TEST(ProceduralPicturesTest, SameArgumentsGiveIdenticalPixels) {
    EXPECT_EQ(firSpray(3, 2), firSpray(3, 2));
    EXPECT_NE(firSpray(1, 0).img, firSpray(4, 0).img);  // no side twigs, other needles
    EXPECT_EQ(ivyLeaf(4, 3), ivyLeaf(4, 3));
    EXPECT_EQ(prunusLeaf(3, PrunusLeafStyle::serrateRim), prunusLeaf(3, PrunusLeafStyle::serrateRim));
    EXPECT_EQ(prunusFlower(3, 1, chosenFlowerStyle, 64), prunusFlower(3, 1, chosenFlowerStyle, 64));
}

TEST(ProceduralPicturesTest, FirSideTwigsPointToOppositeSides) {
    // With sides 2 the second twig starts at 36 % to 42 % of the main axis on the other side.
    const Sprite one = firSpray(3, 1);
    const Sprite two = firSpray(3, 2);
    auto covered = [](const Sprite& s, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y) n += maskAt(s, x, y) > 128;
        return n;
    };
    // Seed 3: the first twig (i = 0, odd seed) turns down, the second (i = 1) up; compare the areas
    // far above and below the main axis in the middle of the spray.
    EXPECT_GT(covered(one, 380, 480, 20, 80), 100);
    EXPECT_LT(covered(one, 280, 360, 200, 250), covered(two, 280, 360, 200, 250));
}

TEST(ProceduralPicturesTest, IvyVeinsFollowTheLobes) {
    // A vein runs from the blade's centre toward every lobe tip, paler than the blade beside it: five
    // veins on a five-lobed leaf, three on any other.
    for (int64_t lobes : {5, 3, 4}) {
        const Sprite leaf = ivyLeaf(2, lobes);
        const QImage& img = leaf.img;
        const int expected = lobes == 5 ? 5 : 3;
        // Sample a ring around the blade's centre; every vein crosses it as one run of pale pixels.
        const double x0 = 6 + 290 * (0.34 + 0.06 * hash01(62, 1));
        std::vector<bool> pale;
        for (int k = 0; k < 720; ++k) {
            const double a = k * std::numbers::pi / 360;
            const int x = static_cast<int>(x0 + 25 * std::cos(a));
            const int y = img.height() - 1 - static_cast<int>(192 + 25 * std::sin(a));
            pale.push_back(qGreen(img.pixel(x, y)) > 195);
        }
        int peaks = 0;
        for (size_t k = 0; k < pale.size(); ++k)
            peaks += pale[k] && !pale[(k + pale.size() - 1) % pale.size()];
        EXPECT_EQ(peaks, expected) << lobes << " lobes";
        EXPECT_EQ(maskAt(leaf, 440, 380), 0);
    }
}

TEST(ProceduralPicturesTest, BlossomSizesFollowTheOpenness) {
    auto opaqueRadius = [](const QImage& img) {
        // Distance from the centre to the farthest pixel that is at least half opaque.
        const double c = img.width() / 2.0;
        double r = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).alpha() >= 128)
                    r = std::max(r, std::hypot(x + 0.5 - c, y + 0.5 - c));
        return r;
    };
    const int side = 200;
    const double bud0 = opaqueRadius(prunusFlower(1, 0, PrunusFlowerStyle::round, side));
    const double budLate = opaqueRadius(prunusFlower(1, 0.29, PrunusFlowerStyle::round, side));
    // Sepals reach 1.25 r beyond the bud's disc of radius r = 0.1 side and 0.216 side.
    EXPECT_NEAR(bud0, 1.25 * 0.1 * side, 3);
    EXPECT_NEAR(budLate, 1.25 * 0.216 * side, 3);
    EXPECT_EQ(prunusFlower(1, -1, PrunusFlowerStyle::round, side),
              prunusFlower(1, 0, PrunusFlowerStyle::round, side));
    EXPECT_EQ(prunusFlower(1, 7, PrunusFlowerStyle::oval, side),
              prunusFlower(1, 1, PrunusFlowerStyle::oval, side));
    EXPECT_EQ(PrunusFlower3D::petal(0.29), 0);
    EXPECT_EQ(PrunusFlower3D::petal(0.3), 1);
    EXPECT_EQ(PrunusFlower3D::petal(0.59), 1);
    EXPECT_EQ(PrunusFlower3D::petal(0.6), 2);
    EXPECT_TRUE(prunusFlower(1, 1, chosenFlowerStyle, 0).isNull());
}

TEST(ProceduralPicturesTest, SavesEveryPictureForLooking) {
    int i = 0;
    for (const Sprite& s : firSprays()) {
        keep(s.img, "fir-" + std::to_string(i));
        keep(s.mask, "fir-" + std::to_string(i++) + "-mask");
    }
    i = 0;
    for (const Sprite& s : ivyLeaves()) keep(s.img, "ivy-" + std::to_string(i++));
    i = 0;
    for (const Sprite& s : yuccaLeaves()) keep(s.img, "yucca-" + std::to_string(i++));
    for (PrunusLeafStyle style : {PrunusLeafStyle::smooth, PrunusLeafStyle::serrate,
                                  PrunusLeafStyle::serrateRim, PrunusLeafStyle::narrow}) {
        const Sprite s = prunusLeaf(1, style);
        keep(s.img, "prunus-leaf-" + std::to_string(static_cast<int>(style)));
        keep(s.mask, "prunus-leaf-" + std::to_string(static_cast<int>(style)) + "-mask");
    }
    i = 0;
    for (const Sprite& s : PrunusFlower3D::sprites()) keep(s.img, "prunus-sprite-" + std::to_string(i++));
    for (double open : {0.0, 0.2, 0.3, 0.6, 1.0})
        for (PrunusFlowerStyle style : {PrunusFlowerStyle::round, PrunusFlowerStyle::roundYellow,
                                        PrunusFlowerStyle::oval, PrunusFlowerStyle::open})
            keep(prunusFlower(2, open, style, 256), "prunus-flower-" +
                                                        std::to_string(static_cast<int>(style)) + "-" +
                                                        std::to_string(int(open * 10)));
    keep(prunusPetal(128), "prunus-petal");
    EXPECT_TRUE(std::filesystem::exists(std::string(VERDANY_PICTURE_DIR) + "/prunus-petal.png"));
}

}  // namespace
}  // namespace verdany
