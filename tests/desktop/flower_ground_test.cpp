// The beds of fallen flowers: placed at once or falling over the cycle, kept through a bloom, faded at
// its end, and the petals that open flowers drop.

#include <gtest/gtest.h>

#include <vector>

#include "core/light_field.h"
#include "core/species.h"
#include "desktop/desktop_fixture.h"
#include "desktop/flower_placement.h"
#include "platform/layer.h"

namespace verdany {
namespace {

class FlowerGroundTest : public test::DesktopTest {
protected:
    // A plant on the desk whose shown model is a prunus, its cycle `cycle` seconds long.
    std::shared_ptr<Plant> prunus(double cycle = 10) {
        auto plant = addPlant(1.0, cycle);
        // Only the shown view becomes a prunus. The growth model stays the one `addPlant` made,
        // which matters to a test that edits growth.
        test::shownOf(*plant).view = ShownModel::asDrawn(GrowthModel(Species::prunus(), {400, 170}, 5, 1.0));
        return plant;
    }

    static void bloom(Plant& plant, std::optional<int64_t> start, std::vector<FallenFlower> fallen) {
        // Works on a copy of the shown model and puts it back with the new bloom state. A `start`
        // without a value stands for a bloom that is over. The bed does not follow until the test
        // calls `flowers->update`.
        GrowthModel model = GrowthModel::copying(plant.shown.view.made());
        model.bloom =
            BloomState{.start = start, .nodes = std::vector<int64_t>(10), .fallen = std::move(fallen)};
        test::shownOf(plant).view = ShownModel::asDrawn(std::move(model));
    }

    static std::vector<FallenFlower> fallenAt(std::initializer_list<double> xs, int64_t firstNode = 1) {
        std::vector<FallenFlower> fallen;
        // Node numbers tell the flowers apart between updates: `fallenAt({100})` followed by
        // `fallenAt({100, 300})` repeats node 1 and adds node 2, so just one flower is new. A test
        // of another bloom passes a different `firstNode`.
        int64_t node = firstNode;
        for (double x : xs) fallen.push_back({.node = node++, .cycle = 12, .x = x, .y = 400});
        return fallen;
    }

    // Null when the plant has no bed. Look it up again after an update or a delayed job that may
    // drop or replace the bed.
    const FlowerGround::Bed* bedOf(const Plant& plant) const { return flowers->bed(plant.uid); }

    // Sublayers of the bed other than its ground picture: the flowers falling now.
    static size_t fallingLayers(const FlowerGround::Bed& bed) {
        size_t n = 0;
        for (const auto& layer : bed.layer->sublayers()) n += layer != bed.ground;
        return n;
    }
};

TEST_F(FlowerGroundTest, AtLaunchEveryFallenFlowerLiesAtOnceStraightBelowWhereItHung) {
    auto plant = prunus();
    bloom(*plant, 10, fallenAt({100, 300, 700}));
    flowers->update(*plant, {.initial = true});
    const FlowerGround::Bed* bed = bedOf(*plant);
    ASSERT_NE(bed, nullptr);
    EXPECT_EQ(bed->lying, 3);
    EXPECT_EQ(bed->falling, 0);
    EXPECT_EQ(fallingLayers(*bed), size_t{0});
    EXPECT_TRUE(laterJobs.empty()) << "nothing is animated";
    ASSERT_NE(flowers->window(), nullptr);
    EXPECT_TRUE(flowers->window()->isVisible());
    EXPECT_TRUE(flowers->window()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The ground picture holds them near the bottom of the screen, below where they hung.
    const QImage& ground = bed->groundPicture;
    ASSERT_EQ(ground.width(), 1440);
    // One pixel of the picture is one point of the screen, so a flower that hung at x shows in
    // column x. The whole column is scanned because the exact height at which a flower lies is not
    // fixed here.
    auto opaqueNear = [&](int x) {
        for (int y = 0; y < ground.height(); ++y)
            if (qAlpha(ground.pixel(x, y)) > 100) return true;
        return false;
    };
    for (int x : {100, 300, 700}) EXPECT_TRUE(opaqueNear(x)) << x;
    EXPECT_FALSE(opaqueNear(500));
    EXPECT_EQ(bed->ground->frame(), QRectF(0, 0, 1440, ground.height()));

    // A bloom that ended before the launch leaves nothing on the ground.
    auto over = prunus();
    bloom(*over, std::nullopt, fallenAt({100}));
    flowers->update(*over, {.initial = true});
    EXPECT_EQ(bedOf(*over), nullptr);
}

TEST_F(FlowerGroundTest, NewFallenFlowersFallOverTheComingCycleAndThenLie) {
    auto plant = prunus(10);
    bloom(*plant, 10, {});
    flowers->update(*plant, {});
    bloom(*plant, 10, fallenAt({100, 300, 700}));
    flowers->update(*plant, {});
    const FlowerGround::Bed* bed = bedOf(*plant);
    ASSERT_NE(bed, nullptr);
    // Flowers count as falling from the update on, while they still wait for their start; their
    // layers appear only when the delayed jobs run.
    EXPECT_EQ(bed->falling, 3);
    ASSERT_EQ(laterJobs.size(), size_t{3});
    for (const auto& job : laterJobs) {
        EXPECT_GE(job.delay, 0);
        EXPECT_LE(job.delay, 8.5) << "within 0.85 of the cycle";
    }

    // A fall takes two rounds of delayed jobs: the first adds the layer with its animations and
    // queues the landing, the second removes the layer and counts the flower as lying. Each
    // `runLater` runs one round and leaves the jobs queued meanwhile for the next.
    runLater();
    EXPECT_EQ(fallingLayers(*bed), size_t{3});
    for (const auto& layer : bed->layer->sublayers()) {
        if (layer == bed->ground) continue;
        const LayerAnimation* fall = layer->animation("fall");
        ASSERT_NE(fall, nullptr);
        ASSERT_NE(layer->animation("swing"), nullptr);
        EXPECT_EQ(fall->frameRate.preferred, 30);
        EXPECT_EQ(fall->frameRate.minimum, 15);
        EXPECT_NEAR(std::get<QPointF>(fall->values.front()).y(), 400, 0.1) << "from where it hung";
        EXPECT_NEAR(layer->opacity(), 0.92, 1e-12);
    }
    ASSERT_EQ(laterJobs.size(), size_t{3}) << "each fall ends after its path";
    runLater();
    EXPECT_EQ(bed->falling, 0);
    EXPECT_EQ(bed->lying, 3);
    EXPECT_EQ(fallingLayers(*bed), size_t{0}) << "landed flowers join the ground picture";

    // The same flowers seen again by the next update fall no more.
    flowers->update(*plant, {});
    EXPECT_TRUE(laterJobs.empty());
}

TEST_F(FlowerGroundTest, FlowersLieDownAtOnceWhenTheCycleIsShortOrWhileGardening) {
    auto quick = prunus(0.5);
    bloom(*quick, 10, fallenAt({100, 200}));
    flowers->update(*quick, {});
    EXPECT_EQ(bedOf(*quick)->lying, 2);
    EXPECT_EQ(bedOf(*quick)->falling, 0);

    openGarden();
    // A cycle of 10 seconds would let the flowers fall, so here gardening alone puts them down at
    // once.
    auto tended = prunus(10);
    bloom(*tended, 10, fallenAt({100, 200}));
    flowers->update(*tended, {});
    EXPECT_EQ(bedOf(*tended)->lying, 2);
    EXPECT_TRUE(laterJobs.empty());
}

TEST_F(FlowerGroundTest, ANewBloomClearsTheOldFlowersAtOnceAndALateFallDoesNothing) {
    auto plant = prunus(10);
    bloom(*plant, 10, fallenAt({100}));
    flowers->update(*plant, {.initial = true});
    bloom(*plant, 10, fallenAt({100, 300}));
    flowers->update(*plant, {});
    // Holding the old layer keeps it alive after its bed is replaced, so the test can see that it
    // was detached and received nothing more.
    const std::shared_ptr<Layer> oldLayer = bedOf(*plant)->layer;
    ASSERT_EQ(bedOf(*plant)->falling, 1);

    bloom(*plant, 80, fallenAt({500}, 40));
    flowers->update(*plant, {});
    const FlowerGround::Bed* fresh = bedOf(*plant);
    ASSERT_NE(fresh->layer, oldLayer);
    EXPECT_EQ(oldLayer->superlayer(), nullptr) << "gone at once, without fading";
    EXPECT_EQ(fresh->start, 80);
    EXPECT_EQ(fresh->falling, 1);

    runLater();  // the old bloom's fall and the new one's
    // The fall queued for the old bed is not withdrawn, so its job still runs and has to notice
    // that the bed is gone. A single falling layer here shows that it did not end up in the new
    // bed either.
    EXPECT_EQ(fallingLayers(*fresh), size_t{1});
    EXPECT_TRUE(oldLayer->sublayers().size() <= 1) << "the old bed got no falling flower";
}

TEST_F(FlowerGroundTest, WhenTheBloomEndsTheBedFadesOnlyAfterItsLastFall) {
    auto plant = prunus(10);
    bloom(*plant, 10, {});
    flowers->update(*plant, {});
    bloom(*plant, 10, fallenAt({100}));
    flowers->update(*plant, {});
    runLater();  // the fall starts
    const std::shared_ptr<Layer> layer = bedOf(*plant)->layer;

    // While a flower is in the air, the end of the bloom only marks the bed as `ending`, and the
    // landing then removes it. Dropping the bed now would make the flower vanish halfway down.
    bloom(*plant, std::nullopt, fallenAt({100}));
    std::string said = logged([&] { flowers->update(*plant, {}); });
    ASSERT_NE(bedOf(*plant), nullptr) << "a fall is still under way";
    EXPECT_TRUE(bedOf(*plant)->ending);
    EXPECT_EQ(said.find("spariti"), std::string::npos);

    said = logged([&] { runLater(); });  // it lands
    // The plant gives up its bed at once, but the layer lives on to fade. Its own opacity is
    // already 0 while the animation runs for 1.5 seconds, and the layer is detached at 1.6, after
    // the fade has ended.
    EXPECT_EQ(bedOf(*plant), nullptr);
    EXPECT_NE(said.find("fiori a terra spariti (fine della fioritura)"), std::string::npos);
    const LayerAnimation* fade = layer->animation("opacity");
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->duration, 1.5);
    EXPECT_EQ(layer->opacity(), 0);
    ASSERT_EQ(laterJobs.size(), size_t{1});
    EXPECT_DOUBLE_EQ(laterJobs.front().delay, 1.6);
    runLater();
    EXPECT_EQ(layer->superlayer(), nullptr);

    // A plant whose species does not bloom has no bed.
    auto broadleaf = addPlant(1.0);
    flowers->update(*broadleaf, {});
    EXPECT_EQ(bedOf(*broadleaf), nullptr);
}

// A prunus grown until its flowers open.
GrowthModel blooming() {
    GrowthModel model(Species::prunus(), {400, 170}, 5, 1.0);
    model.care.automatic = true;
    LightField light({800, 600}, 8);
    for (int i = 0; i < 60; ++i) model.step(light);
    model.bloomSoon(1);
    // The limit of 30 steps ends the loop even if the flowers never open fully, and the model is
    // then returned as it is. A caller therefore has to check the phase itself, as the petal test
    // does.
    for (int i = 0; i < 30 && model.bloomPhase() != BloomPhase::full; ++i) model.step(light);
    return model;
}

TEST_F(FlowerGroundTest, OpenFlowersDropPetalsAndOtherPhasesDoNot) {
    auto plant = prunus();
    std::string said = logged([&] { EXPECT_FALSE(flowers->dropPetal(*plant).blooming) << "leafy"; });
    EXPECT_TRUE(said.empty());

    test::shownOf(*plant).view = ShownModel::asDrawn(blooming());
    ASSERT_EQ(plant->shown.view.made().bloomPhase(), BloomPhase::full);
    ASSERT_FALSE(plant->shown.view.drawn().flowers().empty());
    said = logged([&] {
        // `blooming` and `petal` answer different questions: the flowers are open, but with no
        // window yet there is none to drop from. The leafy plant above gives false for `blooming`
        // and logs nothing.
        const PetalDrop none = flowers->dropPetal(*plant);
        EXPECT_TRUE(none.blooming);
        EXPECT_FALSE(none.petal);
    });
    EXPECT_NE(said.find(": nessun fiore da cui cada un petalo"), std::string::npos) << "no window yet";

    test::shownOf(*plant).window.reset(new TreeWindow(QRect(0, 0, 200, 200)));
    const PetalDrop drop = flowers->dropPetal(*plant);
    ASSERT_TRUE(drop.petal);
    const double m = petalSize(plant->shown.view.made().form());
    EXPECT_DOUBLE_EQ(drop.petal->size, m);
    EXPECT_DOUBLE_EQ(drop.petal->box.width, 3 * m);
    EXPECT_EQ(drop.petal->angle, 0);
    EXPECT_GE(drop.petal->image.width(), 8);
}

TEST_F(FlowerGroundTest, TheTestBloomAsksTheSelectedPlantToBloomAtItsNextCycle) {
    auto broadleaf = addPlant(1.0);
    desk.select(broadleaf->id);
    EXPECT_NE(logged([&] { flowers->bloomNow(); }).find(": la specie non fiorisce"), std::string::npos);

    auto plant = prunus();
    // `bloomNow` acts on the growth model of the selected plant, which `prunus()` left unchanged,
    // so that model has to become a prunus too.
    plant->growth.model = GrowthModel(Species::prunus(), {400, 170}, 5, 1.0);
    desk.select(plant->id);
    const std::string said = logged([&] {
        flowers->bloomNow();
        settle();
    });
    EXPECT_NE(said.find("prova: fioritura al prossimo ciclo"), std::string::npos);
    ASSERT_TRUE(plant->growth.model.bloom);
    EXPECT_EQ(plant->growth.model.bloom->next, plant->growth.model.cycle + 1);
}

}  // namespace
}  // namespace verdany
