// The leaf timer, the drop of a leaf or a petal, and the fall of its picture in the plant's window.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "base/c_format.h"
#include "core/light_field.h"
#include "core/species.h"
#include "desktop/desktop_fixture.h"
#include "desktop/next_scene.h"
#include "platform/layer.h"
#include "render/draw_state.h"

namespace verdany {
namespace {

class LeafFallTest : public test::DesktopTest {
protected:
    // Gives the plant a shown window over (128, 128) to (384, 448) in desktop points.
    static void giveWindow(Plant& plant) {
        test::shownOf(plant).viewRect = {128, 128, 256, 320};
        test::shownOf(plant).windowRect = plant.shown.viewRect;
        // Rect has y going up, while QRect counts it down from the top of a screen 900 points
        // high: the upper edge 128 + 320 = 448 becomes 900 - 448 = 452.
        test::shownOf(plant).window.reset(new TreeWindow(QRect(128, 900 - 448, 256, 320)));
        plant.shown.window->showOnDesktop();
    }

    static std::span<const std::shared_ptr<Layer>> fallingIn(const Plant& plant) {
        return plant.shown.window->view->layers.root()->sublayers();
    }

    // At scale 1 the picture has one pixel per point of the box. The size of 12 is separate from
    // the box's 20 points: the landing height and the logged size follow it.
    static LeafDropData leaf(Rect box) {
        QImage picture(static_cast<int>(box.width), static_cast<int>(box.height),
                       QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::darkGreen);
        return {.image = picture, .box = box, .scale = 1, .angle = 0.4, .size = 12};
    }
};

TEST_F(LeafFallTest, EveryPlantGetsAFirstTimeAndOneAddedLaterGetsItAtTheNextTick) {
    auto first = addPlant(1.0);
    leaves->start();
    EXPECT_GE(first->nextLeafFall, t + 120);
    EXPECT_LE(first->nextLeafFall, t + 4200);

    auto added = addPlant(1.0);
    // The tick that first sees the plant only gives it a time, at least 120 s ahead, so the same
    // tick cannot find it due.
    const std::string said = logged([&] { leaves->tick(); });
    EXPECT_GE(added->nextLeafFall, t + 120);
    EXPECT_LE(added->nextLeafFall, t + 4200);
    EXPECT_TRUE(said.empty()) << "no leaf falls at that tick";
}

TEST_F(LeafFallTest, ALeafDueWhileTheScreenIsOffIsPutOffUntilItIsBackOn) {
    auto plant = addPlant(1.0);
    giveWindow(*plant);
    // Due a second ago, so only the dark screen can hold the leaf back; the tick then moves the
    // time to t + 300 instead of dropping it.
    plant->nextLeafFall = t - 1;
    time->setScreen(true, std::nullopt);
    std::string said = logged([&] { leaves->tick(); });
    EXPECT_EQ(plant->nextLeafFall, t + 300);
    EXPECT_EQ(said.find("foglia"), std::string::npos);

    time->setScreen(false, std::nullopt);
    t += 301;
    said = logged([&] {
        leaves->tick();
        work.drain();
        QCoreApplication::processEvents();
    });
    EXPECT_GE(plant->nextLeafFall, t + 3000) << "the next leaf an hour or so later";
    // Time ran again with the screen, so the plant's due cycle drew it before the leaf was cut out.
    EXPECT_NE(said.find(": cade una foglia ("), std::string::npos) << said;
}

TEST_F(LeafFallTest, APictureFallsInThePlantsWindowAndGoesAfterItHasFaded) {
    auto plant = addPlant(1.0);
    test::shownOf(*plant).base = {200, 170};
    giveWindow(*plant);
    const std::string said = logged([&] { leaves->animate(*plant, leaf({190, 300, 20, 20})); });
    ASSERT_EQ(fallingIn(*plant).size(), size_t{1});
    // This refers into the window's tree. The later runLater takes the picture out, so the layer
    // must not be read after that call.
    const Layer& layer = *fallingIn(*plant).front();
    const LayerAnimation* fall = layer.animation("fall");
    const LayerAnimation* swing = layer.animation("swing");
    const LayerAnimation* fade = layer.animation("fade");
    ASSERT_TRUE(fall && swing && fade);
    const double d = fall->duration;
    EXPECT_EQ(swing->property, LayerProperty::rotation);
    EXPECT_EQ(swing->values.size(), fall->values.size());
    EXPECT_EQ(fall->frameRate.maximum, 30);
    // Visible while it falls and two seconds on the ground, then a second's fade.
    EXPECT_DOUBLE_EQ(fade->duration, d + 3);
    ASSERT_EQ(fade->keyTimes.size(), size_t{3});
    // Key times are fractions of the whole duration: with d = 7 the fade animation lasts 10 s and
    // the picture begins to vanish at 9 / 10 = 0.9 of it.
    EXPECT_DOUBLE_EQ(fade->keyTimes[1], (d + 2) / (d + 3));
    EXPECT_EQ(layer.opacity(), 0) << "its final state is set first";
    // The window's points start at its origin: the box's centre (200, 310) is (72, 182) in them.
    const QPointF start = std::get<QPointF>(fall->values.front());
    EXPECT_NEAR(start.x(), 72, 0.1);
    EXPECT_NEAR(start.y(), 182, 0.1);
    const PotKind pot = plant->pot();
    // 170 less the pot's height is the pot line, and taking off 128 gives window points. 0.15 of
    // 12 is 1.8, under the minimum of 2, so the centre ends 2 points above the line.
    const double landing = 170 - pot.height - 128 + std::max(0.15 * 12, 2.0);
    EXPECT_NEAR(std::get<QPointF>(fall->values.back()).y(), landing, 1e-9) << "on the pot line";
    EXPECT_NEAR(layer.rotation(), std::get<double>(swing->values.back()), 1e-9);

    // The logged height runs from the box's centre at 310 to the pot line, without the 2 points of
    // the landing: 140 plus the pot's height.
    const std::string height = cFormat("%.0f", 310 - (170 - pot.height));
    EXPECT_NE(said.find(plant->shownName() + ": cade una foglia (12 pt, da " + height + " pt d'altezza, "),
              std::string::npos)
        << said;

    // Removal is a job of its own, 0.3 s after the fade ends at d + 3. It waits for runLater, so
    // the layer still exists for the checks above.
    ASSERT_EQ(laterJobs.size(), size_t{1});
    EXPECT_NEAR(laterJobs.front().delay, d + 3.3, 1e-9);
    runLater();
    EXPECT_TRUE(fallingIn(*plant).empty());
}

// The window of a plant that outgrows it is replaced; a leaf falling then falls on in the new window from
// where it was on screen.
TEST_F(LeafFallTest, ALeafFallingWhenTheWindowGrowsFallsOnInTheNewOne) {
    auto plant = addPlant(1.0);
    test::shownOf(*plant).base = {200, 170};
    ASSERT_TRUE(windows->growWindow(*plant, Rect{150, 150, 100, 200}));
    windows->drawFrame(*plant);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(plant->shown.window);
    const Rect before = plant->shown.windowRect;
    // The window is larger than the rect asked for, its edges on multiples of 64: 150 goes down to
    // 128, 250 up to 256 and 350 up to 384.
    ASSERT_EQ(before, (Rect{128, 128, 128, 256}));
    leaves->animate(*plant, leaf({190, 300, 20, 20}));
    ASSERT_EQ(fallingIn(*plant).size(), size_t{1});
    // Owning the layer keeps it alive while the windows are swapped, and lets the case check that
    // the very same layer moves over, not a copy.
    const std::shared_ptr<Layer> falling = fallingIn(*plant).front();
    const QPointF position = falling->position();

    ASSERT_TRUE(windows->growWindow(*plant, Rect{10, 10, 300, 300}));
    windows->drawFrame(*plant);
    ASSERT_TRUE(settle());
    // The new window also covers the old one: 10 to 310 alone would end at 320 upwards, but the
    // old top at 384 is kept.
    ASSERT_EQ(plant->shown.windowRect, (Rect{0, 0, 320, 384}));
    ASSERT_EQ(fallingIn(*plant).size(), size_t{1});
    // The layer keeps its own position and hangs under a holder placed where the old window stood.
    // Its start at (72, 182), shifted by the holder's (128, 128), is still (200, 310) on the
    // desktop.
    const Layer& holder = *fallingIn(*plant).front();
    ASSERT_EQ(holder.sublayers().size(), size_t{1});
    EXPECT_EQ(holder.sublayers().front(), falling);
    EXPECT_EQ(holder.frame(), QRectF(128, 128, 128, 256)) << "the old window's points, where it stood";
    EXPECT_EQ(falling->position(), position);
    EXPECT_TRUE(falling->animation("fall")) << "still falling";
    EXPECT_TRUE(plant->shown.window->view->layers.nextFrame()) << "the new window runs the fall";

    // Once fallen and gone, nothing is left to hand on when the window grows again.
    falling->removeFromSuperlayer();
    ASSERT_TRUE(windows->growWindow(*plant, Rect{10, 10, 600, 300}));
    windows->drawFrame(*plant);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(fallingIn(*plant).empty());
}

TEST_F(LeafFallTest, NoLeafFallsWhileGardeningOrWithoutAWindow) {
    auto plant = addPlant(1.0);
    EXPECT_NE(logged([&] { leaves->drop(plant); }).find(": foglia che cade solo fuori dal giardinaggio"),
              std::string::npos);
    giveWindow(*plant);
    openGarden();
    EXPECT_NE(logged([&] { leaves->drop(plant); }).find(": foglia che cade solo fuori dal giardinaggio"),
              std::string::npos);
    // The animation has to refuse by itself too: a leaf is rendered off the main thread, so
    // gardening may begin between the drop and the moment its picture is ready.
    leaves->animate(*plant, leaf({190, 300, 20, 20}));
    EXPECT_TRUE(fallingIn(*plant).empty());
}

TEST_F(LeafFallTest, ABloomingPlantDropsAPetalInsteadOfALeaf) {
    auto plant = addPlant(1.0);
    GrowthModel model(Species::prunus(), {256, 170}, 5, 1.0);
    model.care.automatic = true;
    LightField light({800, 600}, 8);
    for (int i = 0; i < 60; ++i) model.step(light);
    model.bloomSoon(1);
    for (int i = 0; i < 30 && model.bloomPhase() != BloomPhase::full; ++i) model.step(light);
    ASSERT_FALSE(model.flowers().empty());
    // The petal is taken from what the plant shows, so the blooming model goes into the shown view
    // and leaves the plant's own growth model alone. The base at x 256 is the middle of the
    // window.
    test::shownOf(*plant).view = ShownModel::asDrawn(GrowthModel::copying(model));
    test::shownOf(*plant).base = model.base;
    giveWindow(*plant);
    const std::string said = logged([&] { leaves->drop(plant); });
    EXPECT_EQ(fallingIn(*plant).size(), size_t{1}) << "at once, with nothing to render";
    EXPECT_NE(said.find(": cade una foglia ("), std::string::npos);
}

TEST_F(LeafFallTest, ALeafOfTheCrownIsRenderedOffTheMainThreadAndFalls) {
    auto plant = addPlant(1.0);
    plant->growth.model.care.automatic = true;
    for (int i = 0; i < 40; ++i) plant->growth.model.step(plant->growth.light);
    NextScene next = nextScene(plant->growth, Passage::reset(), nullptr, false);
    test::shownOf(*plant).view = std::move(next.view);
    test::shownOf(*plant).base = plant->shown.view.made().base;
    ASSERT_FALSE(plant->growth.drawn->leaves.empty());
    giveWindow(*plant);
    const std::string said = logged([&] {
        leaves->drop(plant);
        // The order matters: the drop queues the rendering, the drain waits for it, and only the
        // main thread's events then put the picture into the window.
        work.drain();
        test::processEventsUntil([&] { return !fallingIn(*plant).empty(); });
    });
    ASSERT_EQ(fallingIn(*plant).size(), size_t{1}) << said;
    const Layer& layer = *fallingIn(*plant).front();
    EXPECT_FALSE(layer.contents().isNull());
    EXPECT_EQ(layer.contentsScale(), windows->pixelScale());
    EXPECT_NE(said.find(": cade una foglia ("), std::string::npos);

    // The drawn leaves are still there, so it is the dead model alone that makes the drop end
    // without a leaf.
    plant->growth.model.dead = true;
    EXPECT_NE(logged([&] {
                  leaves->drop(plant);
                  work.drain();
                  QCoreApplication::processEvents();
              }).find(": nessuna foglia da far cadere"),
              std::string::npos);
}

}  // namespace
}  // namespace verdany
