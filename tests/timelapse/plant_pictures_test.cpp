#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "history_fixture.h"
#include "render/drawn_model.h"
#include "render/scene_builder.h"
#include "render/texture_files.h"
#include "timelapse/film_light.h"
#include "timelapse/plant_pictures.h"

namespace verdany::test {
namespace {

// A young broadleaf's flat scene grown from the day before, so that its pictures differ along the day.
class DrawnPictures : public ::testing::Test {
protected:
    void SetUp() override {
        setTextureDir(VERDANY_TEXTURE_DIR);
        p.grow(8);
        std::optional<LightField> light;
        shadeFilmState(light, screen, p.model);
        const auto before = makeDrawState(drawnModel(p.model), *light);
        p.grow(1);
        shadeFilmState(light, screen, p.model);
        scene = std::make_shared<const SceneData>(
            buildScene(before.get(), *makeDrawState(drawnModel(p.model), *light)));
        like = TreeRenderer::make(p.model.species, p.model.form());
        ASSERT_NE(like, nullptr);
    }
    PlantPictures::Flat at(double progress) const {
        return {.like = like,
                .scene = scene,
                .view = {p.model.base.x - 60, p.model.base.y - 10, 120, 140},
                .pxPerPt = 1,
                .progress = progress,
                .ground = p.model.base.y};
    }

    const Size screen{1200, 900};
    GrowingPlant p;
    std::shared_ptr<const SceneData> scene;
    std::shared_ptr<const TreeRenderer> like;
};

// Pictures drawn on three threads at once are those drawn one by one on the asking thread, each in the
// order asked; the picture asked last, asked again, is the same picture and not drawn again.
TEST_F(DrawnPictures, ThreadsDrawThePicturesOfTheAskingThread) {
    const std::vector<double> moments{0, 0.25, 0.5, 0.75, 1, 1};
    const auto drawn = [&](size_t threads) {
        PlantPictures pictures(threads);
        std::vector<PlantPicture> asked;
        for (double f : moments) asked.push_back(pictures.draw(at(f)));
        std::vector<QImage> images;
        for (const PlantPicture& picture : asked) {
            EXPECT_TRUE(picture.get().has_value());
            images.push_back(picture.get().value_or(QImage()));
        }
        return images;
    };
    const std::vector<QImage> alone = drawn(0);
    ASSERT_NE(alone[0], alone[4]) << "the scene grows along the day";
    EXPECT_EQ(drawn(3), alone);
    EXPECT_EQ(alone[4].cacheKey(), alone[5].cacheKey());
}

// Pictures not begun when the threads are let go break their promise rather than leave a frame waiting
// for them; the one being drawn is finished.
TEST_F(DrawnPictures, PicturesNotBegunBreakTheirPromise) {
    std::vector<PlantPicture> asked;
    {
        PlantPictures pictures(1);
        for (int i = 0; i < 12; ++i) asked.push_back(pictures.draw(at(i / 11.0)));
    }
    for (const PlantPicture& picture : asked) {
        ASSERT_EQ(picture.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        try {
            EXPECT_TRUE(picture.get().has_value());
        } catch (const std::future_error& error) {
            EXPECT_EQ(error.code(), std::future_errc::broken_promise);
        }
    }
}

}  // namespace
}  // namespace verdany::test
