#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <vector>

#include "core/species.h"
#include "render/photo_kit.h"
#include "render/render_fixtures.h"
#include "render/sprout_image.h"
#include "render/texture_files.h"

namespace verdany::test {
namespace {

int64_t painted(const QImage& image) {
    int64_t count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

std::vector<std::string> presetIDs() {
    std::vector<std::string> ids;
    for (const Species& s : Species::presets()) ids.push_back(s.id);
    return ids;
}

class SproutImageTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { setTextureDir(VERDANY_TEXTURE_DIR); }
};

// The shelf asks for 280 pixels; the picture must come out the same each time it is asked for.
TEST_P(SproutImageTest, Px280Is364By280AndRepeatsItsPixels) {
    const Species species = *Species::preset(GetParam());
    const auto first = sproutImage(species, 280);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), QSize(364, 280));
    EXPECT_EQ(first->pixel(0, 0), 0u) << "the ground stays transparent";
    EXPECT_GT(painted(*first), 364 * 280 / 20);
    const auto second = sproutImage(species, 280);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(maxDifference(*first, *second), 0);
}

INSTANTIATE_TEST_SUITE_P(Presets, SproutImageTest, ::testing::ValuesIn(presetIDs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

TEST(SproutImageKitTest, NoLeafPicturesOrNoPixelsGiveNoPicture) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    const Species& species = Species::latifoglia();
    PhotoKit bare = LeafCache::shared().kit(species);
    bare.leaves.clear();
    EXPECT_FALSE(sproutImage(species, bare, 280).has_value());
    EXPECT_FALSE(sproutImage(species, 0).has_value());
    EXPECT_FALSE(sproutImage(species, -5).has_value());
}

// Every leaf spot and needle spray picks its picture by an index taken modulo the kit's count, so a kit of
// one picture paints exactly as a kit holding that picture many times.
TEST(SproutImageKitTest, AKitOfOnePictureServesEverySpotAndSpray) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    for (const Species* species : {&Species::latifoglia(), &Species::abete(), &Species::prunus()}) {
        SCOPED_TRACE(species->id);
        PhotoKit one = LeafCache::shared().kit(*species);
        one.leaves.resize(1);
        PhotoKit many = one;
        many.leaves.assign(7, one.leaves.front());
        const auto a = sproutImage(*species, one, 120);
        const auto b = sproutImage(*species, many, 120);
        ASSERT_TRUE(a.has_value() && b.has_value());
        EXPECT_EQ(maxDifference(*a, *b), 0);
    }
}

// The yucca paints its two strap leaves itself; no picture of its kit appears.
TEST(SproutImageKitTest, TheYuccaIgnoresItsKitsPictures) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    const Species& yucca = Species::yucca();
    const auto own = sproutImage(yucca, 120);
    const auto other = sproutImage(yucca, LeafCache::shared().kit(Species::latifoglia()), 120);
    ASSERT_TRUE(own.has_value() && other.has_value());
    EXPECT_EQ(maxDifference(*own, *other), 0);
    EXPECT_GT(painted(*own), 0);
}

}  // namespace
}  // namespace verdany::test
