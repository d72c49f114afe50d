// The shelves' pictures: a pot picture of the size asked for, kept per size, and each species' sprout
// kept once made.

#include <gtest/gtest.h>

#include "render/texture_files.h"
#include "render/thumbnails.h"

namespace verdany {
namespace {

TEST(ThumbnailsTest, APotIsPicturedAtTheSizeAskedForAndKeptPerSize) {
    Thumbnails thumbnails;
    const PotKind kind = PotKind::standard();
    const QImage& shelf = thumbnails.pot(kind, {120, 96});
    EXPECT_EQ(shelf.size(), QSize(120, 96));
    const qint64 key = shelf.cacheKey();
    EXPECT_EQ(thumbnails.pot(kind, {120, 96}).cacheKey(), key);

    // Another size is another picture, of that size, and the first one stays as it was.
    const QImage& small = thumbnails.pot(kind, {60, 48}, 2);
    EXPECT_EQ(small.size(), QSize(120, 96));
    EXPECT_EQ(small.devicePixelRatio(), 2);
    EXPECT_NE(small.cacheKey(), key);
    EXPECT_EQ(thumbnails.pot(kind, {120, 96}).cacheKey(), key);
    EXPECT_EQ(thumbnails.count(), 2u);

    // The pot stands on the bottom middle: drawn there, clear in the top corners.
    EXPECT_GT(qAlpha(shelf.pixel(60, 96 - 10)), 200);
    EXPECT_EQ(qAlpha(shelf.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(shelf.pixel(118, 1)), 0);
}

TEST(ThumbnailsTest, ASproutIsMadeOnceAtTheShelfsSize) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    Thumbnails thumbnails;
    const std::optional<QImage> sprout = thumbnails.sprout(Species::edera());
    ASSERT_TRUE(sprout);
    EXPECT_EQ(sprout->size(), QSize(364, 280));
    EXPECT_DOUBLE_EQ(sprout->width() / sprout->devicePixelRatio(), 130);
    EXPECT_DOUBLE_EQ(sprout->height() / sprout->devicePixelRatio(), 100);
    EXPECT_EQ(thumbnails.sprout(Species::edera())->cacheKey(), sprout->cacheKey());
    EXPECT_EQ(thumbnails.count(), 1u);
}

}  // namespace
}  // namespace verdany
