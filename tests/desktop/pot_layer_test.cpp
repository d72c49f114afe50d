// The pot picture of a plant window: drawn from the plant's card, redrawn only when the pot's look
// changes, and painted over the plant or, for an ivy, under it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "desktop/desktop_fixture.h"
#include "pots/pot_image.h"

namespace verdany {
namespace {

class PotLayerTest : public test::DesktopTest {
protected:
    // A plant with its window laid out over its pot: the window comes with the first frame of its view.
    std::shared_ptr<Plant> plantWithWindow() {
        auto plant = addPlant(1.0);
        windows->growWindow(*plant, potArea(plant->pot(), plant->shown.base));
        windows->drawFrame(*plant);
        EXPECT_TRUE(settle());
        return plant;
    }

    static const PotWearLayers& wearOf(const Plant& plant) { return plant.shown.window->view->wear(); }
};

TEST_F(PotLayerTest, TheWindowShowsThePotOverItsArea) {
    auto plant = plantWithWindow();
    ASSERT_TRUE(plant->shown.window);
    const PotWearLayers& wear = wearOf(*plant);
    ASSERT_FALSE(wear.contents().isNull());
    const Rect area = potArea(plant->pot(), plant->shown.base);
    const Rect& view = plant->shown.viewRect;
    EXPECT_EQ(wear.frame(), (Rect{area.x - view.x, area.y - view.y, area.width, area.height}));
    EXPECT_EQ(wear.contents().devicePixelRatio(), plant->shown.window->devicePixelRatioF());
}

// Only what the pot shows redraws it: its wear stage, a break, standing without a pot, the trunk to half
// points; water, thirst or a trunk changed by less than a quarter point do not.
TEST_F(PotLayerTest, TheCardRedrawsThePotOnlyWhenItsLookChanges) {
    auto plant = plantWithWindow();
    PlantInfo info = plant->info();
    info.trunk = 3.2;
    plant->setInfo(info);
    struct Row {
        const char* name;
        std::function<void(PlantInfo&)> change;
        bool redraws;
    };
    const Row rows[] = {
        {"water and thirst",
         [](PlantInfo& i) {
             i.water = 0.2;
             i.thirst = 0.6;
         },
         false},
        {"a trunk a little narrower", [](PlantInfo& i) { i.trunk = 3.1; }, false},
        {"a trunk half a point wider", [](PlantInfo& i) { i.trunk = 3.8; }, true},
        {"a crack", [](PlantInfo& i) { i.potCracked = true; }, true},
        {"the crack grows", [](PlantInfo& i) { i.potCrack = 0.5; }, true},
        {"the crack completes", [](PlantInfo& i) { i.potCrack = 1; }, true},
        {"the fully cracked pot breaks", [](PlantInfo& i) { i.potBroken = true; }, true},
        {"out of its pot", [](PlantInfo& i) { i.potless = true; }, true},
    };
    for (const Row& row : rows) {
        const qint64 before = wearOf(*plant).contents().cacheKey();
        row.change(info);
        plant->setInfo(info);
        EXPECT_EQ(wearOf(*plant).contents().cacheKey() != before, row.redraws) << row.name;
    }
}

TEST_F(PotLayerTest, APlantWithoutAWindowHasNothingToUpdate) {
    auto plant = addPlant(1.0);
    PlantInfo info;
    info.potCracked = true;
    plant->setInfo(info);
    plant->updateWear();
    EXPECT_FALSE(plant->shown.window);
}

// The view paints the pot over the plant, or under it when the plant grows over its pot.
TEST_F(PotLayerTest, ThePotCoversThePlantUnlessItIsBelow) {
    auto plant = plantWithWindow();
    TreeView& view = *plant->shown.window->view;
    QImage red(view.size(), QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    view.plantLayer.contents = red;
    view.plantLayer.frame = {0, 0, static_cast<double>(view.width()), static_cast<double>(view.height())};
    const Rect& shownRect = plant->shown.viewRect;
    const Point base = plant->shown.base;
    // The middle of the pot's body, in the widget's top-down pixels.
    const QPoint body(static_cast<int>(base.x - shownRect.x),
                      static_cast<int>(shownRect.maxY() - (base.y - 28)));
    for (const bool below : {false, true}) {
        view.potBelow = below;
        QImage shot(view.size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        view.render(&shot);
        const QColor seen = shot.pixelColor(body);
        EXPECT_EQ(seen == QColor(Qt::red), below) << (below ? "below" : "over");
    }
}

}  // namespace
}  // namespace verdany
