/*
 * Draws a plant on the GPU, takes its picture as PNG bytes and writes them into the plant's folder
 * in a temporary store. The fixture creates that folder first, because writing refuses an id that
 * has none. The tests then check the written file, the pot chosen for the picture and the ids that
 * must write nothing.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "desktop/plant_fixtures.h"
#include "desktop/stored_thumbnail.h"
#include "render/tree_renderer.h"
#include "store/plant_store.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

class StoredThumbnailTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_.createFolder(id_);
        plant_ = test::plantIn(store_.dir / id_);
        test::shownOf(*plant_).renderer =
            TreeRenderer::make(plant_->growth.model.species, plant_->growth.model.form());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // renderer.
        ASSERT_NE(plant_->shown.renderer, nullptr) << "the thumbnail is drawn on the GPU";
    }

    // Declared before the store, whose path is built from it: members are initialised in this
    // order.
    test::TempDir dir_;
    PlantStore store_{dir_ / "store"};
    const std::string id_ = "abcdefghjk";
    std::shared_ptr<Plant> plant_;
};

TEST_F(StoredThumbnailTest, ThePlantIsWrittenAsItsFoldersMiniatura) {
    const auto png = storedThumbnail(*plant_, thumbnailPot(*plant_));
    ASSERT_TRUE(png.has_value());
    ASSERT_TRUE(writeThumbnail(store_, id_, *png));
    const fs::path url = store_.dir / id_ / "miniatura.png";
    // A file that cannot be decoded loads as a null image of size 0 by 0, so this checks the
    // format and the size together.
    EXPECT_EQ(QImage(QString::fromStdString(url.string()), "PNG").size(), QSize(280, 280));

    // A later thumbnail replaces the file and leaves nothing beside it.
    ASSERT_TRUE(writeThumbnail(store_, id_, *png));
    int64_t files = 0;
    for (const auto& entry : fs::directory_iterator(store_.dir / id_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(StoredThumbnailTest, APlantWithoutAPotShowsNone) {
    EXPECT_EQ(thumbnailPot(*plant_), plant_->pot());
    PlantInfo info = plant_->info();
    info.potless = true;
    plant_->setInfo(info);
    EXPECT_EQ(thumbnailPot(*plant_), std::nullopt);
}

// The id names a folder inside the store: anything that is not a plant id writes nothing anywhere.
TEST_F(StoredThumbnailTest, NoIDOrNoFolderWritesNothing) {
    const QByteArray png = storedThumbnail(*plant_, std::nullopt).value_or(QByteArray("x"));
    for (const std::string bad : {"../abcdefghjk", "", "Abc", "abc/def"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(writeThumbnail(store_, bad, png));
    }
    // Joined to the store's folder, "../abcdefghjk" would land here, one level up.
    EXPECT_FALSE(fs::exists(dir_ / "abcdefghjk"));
    EXPECT_FALSE(writeThumbnail(store_, "mnpqrstuvw", png)) << "no folder for it";
    EXPECT_FALSE(fs::exists(store_.dir / "mnpqrstuvw"));
}

}  // namespace
}  // namespace verdany
