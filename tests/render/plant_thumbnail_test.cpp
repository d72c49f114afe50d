#include <gtest/gtest.h>

#include <QImage>
#include <optional>

#include "core/growth_model.h"
#include "core/species.h"
#include "render/draw_fixtures.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/mesh_fixtures.h"
#include "render/plant3d_renderer.h"
#include "render/plant_thumbnail.h"
#include "render/render_fixtures.h"
#include "render/texture_files.h"

namespace verdany::test {
namespace {

// Sets the process-wide 3D switch for one test and puts it back after.
class Draw3D {
public:
    explicit Draw3D(bool on) : was_(draw3D.exchange(on)) {}
    ~Draw3D() { draw3D = was_; }

private:
    bool was_;
};

QImage decoded(const std::optional<QByteArray>& png) {
    if (!png) return {};
    return QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32);
}

bool isPNG(const QByteArray& bytes) {
    return bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
}

// The first and last rows and columns holding any coverage: top, bottom, left, right.
struct Covered {
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
};

Covered coveredBox(const QImage& image) {
    Covered c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) continue;
            if (c.top < 0) c.top = y;
            c.bottom = y;
            c.left = c.left < 0 ? x : std::min(c.left, x);
            c.right = std::max(c.right, x);
        }
    }
    return c;
}

// A plant of `species` without leaves, at (100, 20): one stem of width 6 hanging from just below the soil
// line 50 points down, inside the box of `pot`.
GrowthModel stemInPot(const Species& species) {
    GrowthModel m = test::emptyModel(species, {100, 20});
    m.cycle = 50;
    add(m, std::nullopt, {100, 10}, {100, -40}, false, 6);
    m.nodes[0].leafUntil = 0;
    return m;
}

class PlantThumbnailTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        setTextureDir(VERDANY_TEXTURE_DIR);
    }
    const LightField light = openLight();
};

TEST_F(PlantThumbnailTest, IsASquarePNGOfTheAskedSideIn2DAnd3D) {
    const GrowthModel model = grownPlant(Species::latifoglia(), 60);
    auto r = TreeRenderer::make(model.species, model.form());
    ASSERT_NE(r, nullptr);
    for (const bool in3D : {false, true}) {
        const Draw3D mode(in3D);
        for (const int px : {280, 97, 1}) {
            SCOPED_TRACE(::testing::Message() << (in3D ? "3D " : "2D ") << px << " px");
            const auto png = plantThumbnailPNG(model, light, r.get(), ThumbnailPot{PotKind::standard()}, px);
            ASSERT_TRUE(png.has_value());
            EXPECT_TRUE(isPNG(*png));
            const QImage image = decoded(png);
            EXPECT_EQ(image.size(), QSize(px, px));
            EXPECT_TRUE(image.hasAlphaChannel());
            if (px == 280) {
                EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner stays transparent";
            }
        }
    }
}

// An ivy hangs over its pot, so the pot is drawn first; every other plant is covered by its pot.
TEST_F(PlantThumbnailTest, ThePotStandsBehindAnIvyAndInFrontOfEveryOtherSpecies) {
    const ThumbnailPot pot{*PotKind::find(std::string("grande"))};
    struct Row {
        const char* name;
        Species species;
        bool potBehind;
    };
    for (const Row& row :
         {Row{"ivy", Species::edera(), true}, Row{"flat", test::plainSpecies(false), false}}) {
        SCOPED_TRACE(row.name);
        const GrowthModel model = stemInPot(row.species);
        const Rect drawn = makeDrawState(drawnModel(model), light)->bounds;
        const Rect box = pot.kind.rect(model.base);
        ASSERT_TRUE(drawn.minX() > box.minX() && drawn.maxX() < box.maxX() && drawn.minY() > box.minY() &&
                    drawn.maxY() < box.maxY())
            << "the plant must not move the square";
        auto r = renderer(defaultArt());
        const QImage both = decoded(plantThumbnailPNG(model, light, r.get(), pot, 160));
        const QImage potOnly =
            decoded(plantThumbnailPNG(test::emptyModel(row.species, model.base), light, r.get(), pot, 160));
        ASSERT_EQ(both.size(), QSize(160, 160));
        ASSERT_EQ(potOnly.size(), QSize(160, 160));
        int64_t potPixels = 0;
        int64_t plantOverPot = 0;
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 160; ++x) {
                if (qAlpha(potOnly.pixel(x, y)) != 255) continue;
                ++potPixels;
                plantOverPot += both.pixel(x, y) != potOnly.pixel(x, y);
            }
        }
        EXPECT_GT(potPixels, 160 * 160 / 4);
        if (row.potBehind) {
            EXPECT_GT(plantOverPot, 100) << "the stem shows over the pot";
        } else {
            EXPECT_EQ(maxDifference(both, potOnly), 0) << "the pot hides the stem";
        }
    }
}

// Without a pot the square holds the plant's drawing and 8 points on every side, centred.
TEST_F(PlantThumbnailTest, WithoutAPotTheSquareFitsThePlantWithAMargin) {
    GrowthModel model = flatModel();
    add(model, std::nullopt, {0, 0}, {0, 100}, false, 4);
    model.nodes[0].leafUntil = 0;
    auto r = renderer(defaultArt());
    const QImage image = decoded(plantThumbnailPNG(model, light, r.get(), std::nullopt, 200));
    ASSERT_EQ(image.size(), QSize(200, 200));
    const Rect bounds = makeDrawState(drawnModel(model), light)->bounds;
    const double pxPerPt = 200 / (bounds.height + 16);
    const Covered c = coveredBox(image);
    ASSERT_GE(c.top, 0);
    const int below = 199 - c.bottom;
    const int after = 199 - c.right;
    EXPECT_NEAR(c.top, below, 2) << "centred vertically";
    EXPECT_NEAR(c.left, after, 2) << "centred horizontally";
    // The bounds reach a wood width beyond the axis, the drawn wood half of it.
    EXPECT_GE(c.top, 8 * pxPerPt - 1);
    EXPECT_LE(c.top, 12 * pxPerPt + 1);
}

// A model with nothing to draw and no pot has no bounds: there is no square to fit and no scale.
TEST_F(PlantThumbnailTest, NothingToDrawAndNoPotGivesNoThumbnail) {
    const GrowthModel bare = test::emptyModel(Species::latifoglia(), {100, 20});
    auto r = TreeRenderer::make(bare.species, bare.form());
    ASSERT_NE(r, nullptr);
    for (const bool in3D : {false, true}) {
        SCOPED_TRACE(in3D ? "3D" : "2D");
        const Draw3D mode(in3D);
        EXPECT_FALSE(plantThumbnailPNG(bare, light, r.get(), std::nullopt, 280).has_value());
        // The pot alone still makes a picture, its body in the middle: opaque, in its shaded colour.
        const QImage pot =
            decoded(plantThumbnailPNG(bare, light, r.get(), ThumbnailPot{PotKind::starter()}, 280));
        ASSERT_EQ(pot.size(), QSize(280, 280));
        const QColor middle = pot.pixelColor(140, 140);
        const QColor body = PotKind::starter().color();
        EXPECT_EQ(middle.alpha(), 255);
        EXPECT_NEAR(middle.red(), body.red(), 3);
        EXPECT_NEAR(middle.green(), body.green(), 3);
        EXPECT_NEAR(middle.blue(), body.blue(), 3);
    }
    const GrowthModel flat = stemInPot(test::plainSpecies(false));
    EXPECT_FALSE(plantThumbnailPNG(flat, light, nullptr, ThumbnailPot{PotKind::starter()}, 280).has_value())
        << "a flat plant needs its renderer";
    EXPECT_FALSE(plantThumbnailPNG(flat, light, r.get(), ThumbnailPot{PotKind::starter()}, 0).has_value());
}

}  // namespace
}  // namespace verdany::test
