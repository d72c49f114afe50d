#include <gtest/gtest.h>

#include <cmath>

#include "pot_fixtures.h"
#include "pots/broken_pot.h"
#include "pots/pot_drawing.h"
#include "pots/pot_wear_drawing.h"
#include "pots/pot_wear_layers.h"
#include "pots/pot_wear_paths.h"

namespace verdany::test {
namespace {

constexpr Point kBase{0, 0};

// The middles of the chips of a wear, one per crack start.
std::vector<QPointF> chipMiddles(const PotWear& wear) {
    std::vector<QPointF> middles;
    for (int i = 0; i + 2 < wear.notches.elementCount(); i += 4) {
        middles.push_back((QPointF(wear.notches.elementAt(i)) + QPointF(wear.notches.elementAt(1 + i)) +
                           QPointF(wear.notches.elementAt(i + 2))) /
                          3);
    }
    return middles;
}

// The pixels alone, whatever the scale the picture says it has.
QImage pixelsOf(QImage image) {
    image.setDevicePixelRatio(1);
    return image;
}

PotWear withoutRoots(PotWear wear) {
    wear.roots = {};
    wear.rootLights = {};
    wear.rootStarts.clear();
    return wear;
}

TEST(PotAreaTest, LeavesRoomForRootsAndSpills) {
    EXPECT_EQ(potArea(PotKind::standard(), {0, 0}), (Rect{-104, -62, 208, 84}));
    EXPECT_EQ(potArea(potKind("plastica-piccolo"), {10, 20}),
              (Rect{10 - 27.5 - 4 - 45, 20 - 46, 63 + 90, 68}));
}

// Chips are cut out of the picture where no trunk stands; where it stands in the rim its colour shows
// through them; a hole colour fills them.
TEST(PotWearDrawingTest, ChipsAreCutOutOrShowTheTrunk) {
    const PotKind kind = potKind("grande");
    const PotWear wear = withoutRoots(potWearPaths(kind, kBase, 1, 3));
    const double trunk = 150;  // wider than the pot: every chip in the rim band shows it
    PotCanvas cut(kind, kBase, 8);
    drawPot(cut.ctx(), kind, kBase);
    drawPotWear(cut.ctx(), kind, kBase, wear);
    PotCanvas stem(kind, kBase, 8);
    drawPot(stem.ctx(), kind, kBase);
    drawPotWear(stem.ctx(), kind, kBase, wear, {.trunk = trunk, .trunkColor = QColor(100, 200, 50)});
    PotCanvas hole(kind, kBase, 8);
    drawPot(hole.ctx(), kind, kBase);
    drawPotWear(hole.ctx(), kind, kBase, wear, {.hole = QColor(0, 0, 255)});
    int inRim = 0;
    for (const QPointF c : chipMiddles(wear)) {
        EXPECT_EQ(cut.at(c.x(), c.y()).alpha(), 0) << c.x() << ", " << c.y();
        EXPECT_EQ(hole.at(c.x(), c.y()), QColor(0, 0, 255)) << c.x() << ", " << c.y();
        if (c.y() > -12 && c.y() < 2) {
            ++inRim;
            const QColor seen = stem.at(c.x(), c.y());
            EXPECT_EQ(seen.alpha(), 255);
            EXPECT_GT(seen.green(), seen.red()) << "the trunk's green";
        }
    }
    EXPECT_GT(inRim, 0) << "some crack starts at the rim";
}

// Where a root dives behind the rim its start is cut away, and with it only the roots: the pot and its
// cracks under the cut stay as they were drawn.
TEST(PotWearDrawingTest, RootCutsClearOnlyTheRoots) {
    const PotKind kind = potKind("medio");
    const PotWear wear = potWearPaths(kind, kBase, 0.8, 2);
    ASSERT_FALSE(wear.rootCuts.isEmpty());
    PotCanvas all(kind, kBase, 4);
    drawPot(all.ctx(), kind, kBase);
    drawPotWear(all.ctx(), kind, kBase, wear);
    PotCanvas bare(kind, kBase, 4);
    drawPot(bare.ctx(), kind, kBase);
    drawPotWear(bare.ctx(), kind, kBase, withoutRoots(wear));
    int checked = 0;
    for (int i = 0; i + 3 < wear.rootCuts.elementCount(); i += 5) {
        const QRectF square =
            QPolygonF({wear.rootCuts.elementAt(i), wear.rootCuts.elementAt(i + 2)}).boundingRect();
        const QPointF c = square.center();
        if (!kind.path(kBase).contains(c) || wear.notches.contains(c)) continue;
        ++checked;
        EXPECT_EQ(all.at(c.x(), c.y()), bare.at(c.x(), c.y())) << c.x() << ", " << c.y();
        EXPECT_EQ(all.at(c.x(), c.y()).alpha(), 255);
    }
    EXPECT_GT(checked, 0);
    EXPECT_NE(all.image(), bare.image()) << "the roots show elsewhere";
}

TEST(PotImageTest, IsTheSamePictureOnEveryCallAtItsScale) {
    for (const PotKind& kind : PotKind::all()) {
        for (const PotPicture& picture :
             {PotPicture{.stage = 0.6, .trunk = 8, .seed = 4}, PotPicture{.seed = 4, .broken = true},
              PotPicture{.seed = 4, .bare = true}}) {
            const std::optional<QImage> a = potImage(kind, picture, 2);
            const std::optional<QImage> b = potImage(kind, picture, 2);
            ASSERT_TRUE(a && b) << kind.id;
            EXPECT_EQ(*a, *b) << kind.id;
            const Rect area = potArea(kind, {0, 0});
            EXPECT_EQ(a->size(), QSize(static_cast<int>(std::ceil(2 * area.width)),
                                       static_cast<int>(std::ceil(2 * area.height))));
            EXPECT_EQ(a->devicePixelRatio(), 2);
        }
    }
    EXPECT_FALSE(potImage(PotKind::standard(), {}, 0).has_value());
    EXPECT_FALSE(potImage(PotKind::standard(), {}, NAN).has_value());
}

// A sound pot is the pot alone; a broken one its shards, its root ball and the roots on the ground of a
// fully worn pot, or the shards alone.
TEST(PotImageTest, ShowsThePotAsItsStateSays) {
    const PotKind kind = potKind("piccolo");
    PotCanvas sound(kind, kBase, 2);
    drawPot(sound.ctx(), kind, kBase, {.seed = 6});
    const QImage soundImage = sound.image();
    EXPECT_EQ(pixelsOf(*potImage(kind, {.stage = 0, .trunk = 10, .seed = 6}, 2)), soundImage)
        << "stage and trunk are nothing on a sound pot";

    PotCanvas broken(kind, kBase, 2);
    drawBrokenPot(broken.ctx(), kind, kBase, {.seed = 6, .rootBall = true});
    drawPotWear(broken.ctx(), kind, kBase, potWearPaths(kind, kBase, 1, 6).baseOnly());
    EXPECT_EQ(pixelsOf(*potImage(kind, {.stage = 0.3, .seed = 6, .broken = true}, 2)), broken.image());

    PotCanvas shards(kind, kBase, 2);
    drawBrokenPot(shards.ctx(), kind, kBase, {.seed = 6, .rootBall = false});
    EXPECT_EQ(pixelsOf(*potImage(kind, {.seed = 6, .broken = true, .ballInside = false}, 2)), shards.image());
}

TEST(PotWearLayersTest, QuantisesTheTrunkToHalfPoints) {
    struct Row {
        double trunk;
        double drawn;
    };
    for (const Row& row :
         {Row{3.2, 3}, Row{3.0, 3}, Row{3.25, 3.5}, Row{0.74, 0.5}, Row{0.75, 1}, Row{-0.25, -0.5}})
        EXPECT_EQ(PotWearLayers::quantisedTrunk(row.trunk), row.drawn) << row.trunk;
}

// The picture is drawn anew only when what it shows changes: kind, stage, quantised trunk, scale,
// broken or bare. The seed and the base are not part of that; the frame follows the base every time.
TEST(PotWearLayersTest, RedrawsOnlyWhenItsKeyChanges) {
    int changes = 0;
    PotWearLayers layers([&] { ++changes; });
    const PotKind medium = PotKind::standard();
    const WearUpdate first{.stage = 0.4, .trunk = 3.2, .seed = 7, .shift = {-10, -20}, .scale = 2};
    ASSERT_TRUE(layers.update(medium, {100, 50}, first));
    EXPECT_EQ(changes, 1);
    const Rect area = potArea(medium, {100, 50});
    EXPECT_EQ(layers.frame(), (Rect{area.x - 10, area.y - 20, area.width, area.height}));
    EXPECT_EQ(layers.contents().devicePixelRatio(), 2);
    const qint64 drawn = layers.contents().cacheKey();

    struct Row {
        const char* name;
        PotKind kind;
        WearUpdate inputs;
        bool redraws;
    };
    auto with = [&](auto change) {
        WearUpdate inputs = first;
        change(inputs);
        return inputs;
    };
    const Row rows[] = {
        {"the same", medium, first, false},
        {"a trunk that quantises alike", medium, with([](WearUpdate& u) { u.trunk = 3.0; }), false},
        {"another seed", medium, with([](WearUpdate& u) { u.seed = 8; }), false},
        {"another shift", medium, with([](WearUpdate& u) {
             u.shift = {0, 0};
         }),
         false},
        {"a trunk a quarter point wider", medium, with([](WearUpdate& u) { u.trunk = 3.25; }), true},
        {"another stage", medium, with([](WearUpdate& u) { u.stage = 0.5; }), true},
        {"another scale", medium, with([](WearUpdate& u) { u.scale = 1; }), true},
        {"broken", medium, with([](WearUpdate& u) { u.broken = true; }), true},
        {"bare", medium, with([](WearUpdate& u) { u.bare = true; }), true},
        {"another kind", potKind("grande"), first, true},
    };
    for (const Row& row : rows) {
        // Back to the first picture, then the row's change.
        layers.update(medium, {100, 50}, first);
        EXPECT_EQ(layers.update(row.kind, {100, 50}, row.inputs), row.redraws) << row.name;
    }
    layers.update(medium, {100, 50}, first);
    changes = 0;
    EXPECT_FALSE(layers.update(medium, {130, 50}, first)) << "a moved plant keeps its picture";
    EXPECT_EQ(changes, 1) << "and its host repaints it in the new place";
    EXPECT_EQ(layers.frame().x, potArea(medium, {130, 50}).x - 10);
    EXPECT_FALSE(layers.update(medium, {130, 50}, first));
    EXPECT_EQ(changes, 1) << "nothing changed, nothing to repaint";
    EXPECT_NE(layers.contents().cacheKey(), drawn) << "drawn again since the first picture";
}

}  // namespace
}  // namespace verdany::test
