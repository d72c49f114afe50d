#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "pot_fixtures.h"
#include "pots/pot_skin.h"
#include "pots/pot_wear_layers.h"
#include "pots/round_pot.h"
#include "pots/round_pot_cache.h"
#include "pots/round_wear.h"

namespace verdany::test {
namespace {

int64_t opaquePixels(const QImage& image) {
    int64_t count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// The pixel of `image` at pot-space point (x, y) of a pot on base (0, 0) at `scale`.
QColor at(const QImage& image, const PotKind& kind, double x, double y, double scale) {
    const Rect area = potArea(kind, {0, 0});
    return image.pixelColor(static_cast<int>(std::floor((x - area.x) * scale)),
                            image.height() - 1 - static_cast<int>(std::floor((y - area.y) * scale)));
}

// The grain of the chosen terracotta look: as many dots as the pot's surface holds.
TEST(RoundPotTest, GrainDotsByKind) {
    struct Case {
        const char* id;
        int dots;
    };
    for (const Case& c :
         {Case{"piccolo", 5119}, Case{"medio", 10283}, Case{"grande", 25930}, Case{"plastica-medio", 0}})
        EXPECT_EQ(grainDots(potKind(c.id)), c.dots) << c.id;
}

// The image covers the pot's area exactly as the flat picture does, and a whole turn looks as none.
TEST(RoundPotTest, ImageCoversThePotAreaAndATurnIsWhole) {
    for (const char* id : {"piccolo", "plastica-grande"}) {
        const PotKind kind = potKind(id);
        const PotPicture picture{.stage = 0.8, .trunk = 10, .seed = 3};
        RoundPot pot(kind, picture, 2);
        const std::optional<QImage> atZero = pot.image(0);
        const std::optional<QImage> flat = potImage(kind, picture, 2);
        ASSERT_TRUE(atZero && flat);
        EXPECT_EQ(atZero->size(), flat->size()) << id;
        EXPECT_EQ(atZero->devicePixelRatio(), 2);
        const QImage turned = *pot.image(2 * M_PI);
        EXPECT_LE(differingPixels(*atZero, turned), 2) << id;
        // Turning shows another side: the skin's cracks move.
        EXPECT_GT(differingPixels(*atZero, *pot.image(1.3)), 100) << id;
        // The pot itself is drawn where the flat one is.
        EXPECT_GT(qAlpha(at(*atZero, kind, 0, -kind.height / 2, 2).rgba()), 250) << id;
        EXPECT_EQ(qAlpha(at(*atZero, kind, kind.width, -kind.height / 2, 2).rgba()), 0) << id;
    }
}

TEST(RoundPotTest, SameInputsGiveTheSameLayersPixelForPixel) {
    const PotKind kind = potKind("medio");
    const PotPicture picture{.stage = 1, .seed = 8, .broken = true};
    RoundPot a(kind, picture, 1.5);
    RoundPot b(kind, picture, 1.5);
    EXPECT_EQ(differingPixels(*a.image(0.7), *b.image(0.7)), 0);
}

// What each state of a pot builds: a sound pot only its surface, a worn one holes and roots, a bare
// one its root ball and two spills, a broken one its break, piece and one spill.
TEST(RoundPotTest, LayersOfEachState) {
    const PotKind kind = potKind("medio");
    struct Case {
        const char* name;
        PotPicture picture;
        bool front;
        bool ball;
        bool roots;
        size_t spills;
        bool piece;
    };
    const Case cases[] = {
        {"sound", {.stage = 0, .seed = 2}, true, false, false, 0, false},
        {"worn", {.stage = 1, .seed = 2}, true, false, true, 0, false},
        {"bare", {.seed = 2, .bare = true}, false, true, false, 2, false},
        {"broken with its ball", {.stage = 1, .seed = 2, .broken = true}, true, true, true, 1, true},
        {"broken shards",
         {.stage = 1, .seed = 2, .broken = true, .ballInside = false},
         true,
         false,
         false,
         1,
         true},
    };
    for (const Case& c : cases) {
        const RoundPot pot(kind, c.picture, 2);
        const RoundPotLayers& layers = pot.layers();
        EXPECT_TRUE(layers.out) << c.name;
        EXPECT_EQ(static_cast<bool>(layers.front), c.front) << c.name;
        EXPECT_EQ(static_cast<bool>(layers.skin), c.front) << c.name;
        EXPECT_EQ(static_cast<bool>(layers.ballFront), c.ball) << c.name;
        EXPECT_EQ(static_cast<bool>(layers.ballSkin), c.ball) << c.name;
        EXPECT_EQ(!layers.roots.empty(), c.roots) << c.name;
        EXPECT_EQ(layers.spills.size(), c.spills) << c.name;
        EXPECT_EQ(layers.piece.has_value(), c.piece) << c.name;
        EXPECT_EQ(layers.brokenRound.has_value(), c.picture.broken) << c.name;
    }
}

// A sound pot's skin holds only its grain or ribs: nothing is a hole.
TEST(RoundPotTest, SoundPotHasNoHoles) {
    for (const char* id : {"medio", "plastica-medio"}) {
        const RoundPot pot(potKind(id), {.stage = 0, .seed = 2}, 1);
        PotSkin& holes = *pot.layers().holes;
        const PotGrid& g = holes.grid();
        int64_t opaque = 0;
        for (int i = 0; i < g.h; ++i)
            for (int j = 0; j < g.w; ++j) opaque += holes.pix().texel(i, j)[3] > 0;
        EXPECT_EQ(opaque, 0) << id;
    }
}

// A broken pot's hole mask holds its break; chips in a worn pot's rim show the trunk or the far wall.
TEST(RoundPotTest, HolesShowTheFarWallOrTheTrunk) {
    const PotKind kind = potKind("grande");
    const RoundPot broken(kind, {.stage = 1, .seed = 4, .broken = true}, 1);
    const BrokenRound& br = *broken.layers().brokenRound;
    EXPECT_TRUE(broken.layers().holes->covered(BrokenRound::at(br.split, -40), -40));

    // The same worn pot with and without a trunk differs only where the trunk shows through a chip:
    // turned so that a crack from the rim, with its chip, faces the viewer.
    const RoundWear wear = roundWear(kind, 1, 4, M_PI * kind.width, kind.width / 2);
    const auto fromRim = std::find_if(wear.lines.begin(), wear.lines.end(),
                                      [](const RoundCrack& c) { return c.pts.front().y() == 2; });
    ASSERT_NE(fromRim, wear.lines.end());
    const double yaw = fromRim->pts.front().x() / (kind.width / 2);
    RoundPot pot(kind, {.stage = 1, .trunk = 0, .seed = 4}, 2);
    const QImage without = *pot.image(yaw);
    pot.setTrunk(30);
    const QImage with = *pot.image(yaw);
    EXPECT_GT(differingPixels(without, with), 10);
    const Rect area = potArea(kind, {0, 0});
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y)) continue;
            const double px = area.x + (x + 0.5) / 2;
            const double py = area.y + (with.height() - y - 0.5) / 2;
            EXPECT_LT(std::fabs(px), 15.01);
            EXPECT_GT(py, -12);
        }
    }
}

// The skin wraps: a mark painted at the seam is read from both ends.
TEST(RoundPotTest, SkinSamplesAcrossTheSeam) {
    std::unique_ptr<PotSkin> skin = PotSkin::make(potKind("piccolo"), 2);
    ASSERT_TRUE(skin);
    const PotGrid& g = skin->grid();
    unsigned char* first = skin->pix().data() + (g.h / 2) * g.w * 4;
    first[0] = first[3] = 255;
    const double y = g.rowY(g.h / 2);
    const double C = skin->C();
    EXPECT_GT(skin->sample(C / 2 - 0.05, y)[3], 0.2f);
    EXPECT_GT(skin->sample(-C / 2 + 0.05, y)[3], 0.2f);
    EXPECT_EQ(skin->sample(0, y)[3], 0);
    EXPECT_TRUE(skin->covered(-C / 2 + 0.1, y));
    EXPECT_FALSE(skin->covered(-C / 2 + 0.1, 500));
    // Never narrower than 8 texels.
    EXPECT_EQ(PotSkin::make(potKind("piccolo"), 0.01)->grid().w, 8);
}

// A bare root ball turns: its crumbs move, its spills slide towards the middle as the yaw grows, and
// there is no wall.
TEST(RoundPotTest, BareRootBallTurns) {
    const PotKind kind = potKind("medio");
    RoundPot pot(kind, {.seed = 5, .bare = true}, 2);
    const QImage front = *pot.image(0);
    const QImage side = *pot.image(M_PI / 2);
    EXPECT_GT(differingPixels(front, side), 100);
    // At a quarter turn the spills lie on the axis: nothing far out on the ground.
    EXPECT_GT(qAlpha(at(front, kind, -0.3 * kind.width, -kind.height + 1, 2).rgba()), 0);
    EXPECT_EQ(qAlpha(at(side, kind, -0.3 * kind.width - 10, -kind.height + 1, 2).rgba()), 0);
}

struct CacheCase {
    const char* name;
    std::function<void(PotKind&, PotPicture&, double&)> change;
};

TEST(RoundPotCacheTest, SameYawSameImage) {
    RoundPotCache cache;
    const PotKind kind = potKind("medio");
    const PotPicture picture{.stage = 0.6, .trunk = 8, .seed = 2};
    const QImage a = *cache.image(kind, picture, 2, 0.5);
    const RoundPot* pot = cache.pot();
    const QImage b = *cache.image(kind, picture, 2, 0.5);
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    // Another yaw draws again with the same pot; the trunk alone too.
    const QImage c = *cache.image(kind, picture, 2, 0.9);
    EXPECT_NE(c.cacheKey(), b.cacheKey());
    PotPicture thicker = picture;
    thicker.trunk = 12;
    const QImage d = *cache.image(kind, thicker, 2, 0.9);
    EXPECT_NE(d.cacheKey(), c.cacheKey());
    EXPECT_EQ(cache.pot(), pot);
    EXPECT_EQ(cache.pot()->picture().trunk, 12);
}

TEST(RoundPotCacheTest, RebuildsOnEveryKeyField) {
    const CacheCase cases[] = {
        {"kind", [](PotKind& k, PotPicture&, double&) { k = potKind("grande"); }},
        {"stage", [](PotKind&, PotPicture& p, double&) { p.stage = 0.7; }},
        {"seed", [](PotKind&, PotPicture& p, double&) { p.seed = 3; }},
        {"scale", [](PotKind&, PotPicture&, double& s) { s = 1; }},
        {"broken", [](PotKind&, PotPicture& p, double&) { p.broken = true; }},
        {"bare", [](PotKind&, PotPicture& p, double&) { p.bare = true; }},
        {"ballInside", [](PotKind&, PotPicture& p, double&) { p.ballInside = false; }},
    };
    for (const CacheCase& c : cases) {
        RoundPotCache cache;
        PotKind kind = potKind("medio");
        PotPicture picture{.stage = 0.6, .trunk = 8, .seed = 2};
        double scale = 2;
        ASSERT_TRUE(cache.image(kind, picture, scale, 0.5));
        const RoundPot* before = cache.pot();
        c.change(kind, picture, scale);
        ASSERT_TRUE(cache.image(kind, picture, scale, 0.5)) << c.name;
        EXPECT_NE(cache.pot(), before) << c.name;
        EXPECT_EQ(cache.pot()->kind().id, kind.id) << c.name;
        EXPECT_EQ(cache.pot()->scale(), scale) << c.name;
    }
}

// The wear layer of a solid plant draws its pot round through its cache, and going back to flat
// always draws once.
TEST(RoundPotCacheTest, WearLayersDrawTurnedPotsThroughTheCache) {
    const PotKind kind = potKind("medio");
    int changes = 0;
    PotWearLayers layers([&] { ++changes; });
    WearUpdate inputs{.stage = 0.5, .trunk = 9.8, .seed = 3, .scale = 2};
    EXPECT_TRUE(layers.update(kind, {100, 100}, inputs));
    const QImage flat = layers.contents();

    inputs.yaw = 0.4;
    EXPECT_TRUE(layers.update(kind, {100, 100}, inputs));
    const qint64 turned = layers.contents().cacheKey();
    EXPECT_EQ(layers.contents().size(), flat.size());
    EXPECT_GT(differingPixels(flat, layers.contents()), 100);
    const int before = changes;
    EXPECT_FALSE(layers.update(kind, {100, 100}, inputs));
    EXPECT_EQ(layers.contents().cacheKey(), turned);
    EXPECT_EQ(changes, before);
    // A trunk that quantises alike changes nothing.
    inputs.trunk = 10.2;
    EXPECT_FALSE(layers.update(kind, {100, 100}, inputs));
    inputs.yaw = 0.5;
    EXPECT_TRUE(layers.update(kind, {100, 100}, inputs));

    inputs.yaw.reset();
    EXPECT_TRUE(layers.update(kind, {100, 100}, inputs));
    EXPECT_EQ(differingPixels(flat, layers.contents()), 0);
}

TEST(RoundPotCacheTest, PotImageWithAYawIsTheRoundPot) {
    const PotKind kind = potKind("plastica-piccolo");
    const PotPicture picture{.stage = 0.9, .seed = 4};
    const QImage turned = *potImage(kind, picture, 2, 1.1);
    EXPECT_EQ(differingPixels(turned, *RoundPot(kind, picture, 2).image(1.1)), 0);
    EXPECT_GT(opaquePixels(turned), 1000);
}

}  // namespace
}  // namespace verdany::test
