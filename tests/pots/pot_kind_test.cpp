/*
 * Checks the pot catalogue and its geometry by numbers alone, without drawing. Kinds are reached
 * by id through find() or by their place in all(), so the order of the catalogue is itself a
 * tested rule that later tests build on. Outlines are measured from a base point with y upward:
 * the top edge lies 2 points above it and the foot a full height below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "pots/pot_kind.h"

namespace verdany {
namespace {

TEST(PotKindTest, FindResolvesCurrentAndFormerIdsExactly) {
    struct Row {
        const char* name;
        // No id at all is a separate case from an empty one; both find nothing.
        std::optional<std::string> id;
        std::optional<std::string> found;
    };
    const Row rows[] = {
        {"none", std::nullopt, std::nullopt},
        {"current plastic", "plastica-grande", "plastica-grande"},
        {"current terracotta", "piccolo", "piccolo"},
        {"former light small", "piccolo-chiaro", "piccolo"},
        {"former dark medium", "medio-scuro", "medio"},
        {"former very large", "molto-grande", "grande"},
        {"other letter case", "Medio", std::nullopt},
        {"former id in other case", "Medio-Scuro", std::nullopt},
        {"unknown", "gigante", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Row& row : rows) {
        std::optional<PotKind> kind = PotKind::find(row.id);
        ASSERT_EQ(kind.has_value(), row.found.has_value()) << row.name;
        if (kind) {
            EXPECT_EQ(kind->id, *row.found) << row.name;
            // Compares the whole kind with its catalogue entry, so a former id has to give the
            // present kind under its present id.
            EXPECT_EQ(*kind, *std::find_if(PotKind::all().begin(), PotKind::all().end(),
                                           [&](const PotKind& k) { return k.id == *row.found; }))
                << row.name;
        }
    }
}

TEST(PotKindTest, TheCatalogueHoldsSixKindsInShelfOrder) {
    const auto& all = PotKind::all();
    ASSERT_EQ(all.size(), 6u);
    std::vector<std::string> ids;
    for (const PotKind& k : all) ids.push_back(k.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"plastica-piccolo", "plastica-medio", "plastica-grande",
                                             "piccolo", "medio", "grande"}));
    EXPECT_EQ(PotKind::starter(), all[0]);
    EXPECT_EQ(PotKind::standard(), all[4]);

    // Each size holds slightly more roots in terracotta than in plastic.
    for (size_t size = 0; size < 3; ++size) {
        // Pairs the plastic and terracotta pots of one size, which works because the catalogue
        // lists three plastics and then three terracottas, each from small to large.
        EXPECT_EQ(all[size].width, all[size + 3].width);
        EXPECT_EQ(all[size].height, all[size + 3].height);
        EXPECT_LT(all[size].capacity, all[size + 3].capacity);
        EXPECT_TRUE(all[size].rimless());
        EXPECT_FALSE(all[size + 3].rimless());
    }
    EXPECT_EQ(all[1].r, PotKind::plastic.r);
    EXPECT_EQ(all[5].color(), QColor::fromRgbF(0.72f, 0.38f, 0.24f, 1.0f));
}

TEST(PotKindTest, DerivedValuesFollowTheMaterial) {
    const PotKind plastic = *PotKind::find(std::string("plastica-medio"));
    const PotKind terracotta = PotKind::standard();
    EXPECT_EQ(plastic.bottomInset(), potPlasticInset);
    // This inset is what narrows the medium pot from half a width of 40 to 32 at its foot, as the
    // rimmed outline test expects.
    EXPECT_EQ(terracotta.bottomInset(), 8);
    EXPECT_EQ(plastic.crackLipTone(), 2.4);
    EXPECT_EQ(terracotta.crackLipTone(), 1.35);
    EXPECT_EQ(terracotta.crackFill(), QColor::fromRgbF(0.3f, 0.13f, 0.08f));
    EXPECT_EQ(plastic.brokenEdge(), QColor::fromRgbF(0.34f, 0.34f, 0.35f));
    EXPECT_NE(plastic.crackCore(), terracotta.crackCore());
}

TEST(PotKindTest, TheRimlessOutlineFlaresAlongItsSides) {
    const PotKind small = PotKind::starter();
    const QPainterPath path = small.path({0, 0});
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    ASSERT_EQ(path.elementCount(), 5);  // four corners and the closing line
    // The small pot's half width is 27.5, less an inset of 4 at the foot: 23.5. The side gains
    // those 4 points over height - 8 = 32, reaches 27.5 at y -8 and goes on at the same slope to y
    // 2: 27.5 + 10 * 4 / 32 = 28.75.
    const QPointF corners[] = {{-23.5, -40}, {23.5, -40}, {28.75, 2}, {-28.75, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(path.elementAt(i).x, corners[i].x(), 1e-12) << i;
        EXPECT_NEAR(path.elementAt(i).y, corners[i].y(), 1e-12) << i;
    }
    EXPECT_DOUBLE_EQ(small.half(2, {0, 0}), 28.75);
    EXPECT_DOUBLE_EQ(small.half(-40, {0, 0}), 23.5);

    // Medium and large flare less: 40/48 and 0.5 points at the top.
    EXPECT_DOUBLE_EQ(PotKind::all()[1].half(2, {0, 0}), 40 + 40.0 / 48);
    // The height is taken relative to the base: y 7 over a base at 5 is again 2 above it, and the
    // base's x plays no part.
    EXPECT_DOUBLE_EQ(PotKind::all()[2].half(7, {10, 5}), 65.5);
}

TEST(PotKindTest, TheRimmedOutlineKeepsTheOverlapInside) {
    const PotKind medium = PotKind::standard();
    const Point base{100, 200};
    const QPainterPath path = medium.path(base);
    // At -9 the rim counts, 40 plus an overhang of 4; at -10 the body already does, so the half
    // width jumps there instead of tapering.
    EXPECT_EQ(medium.half(-9, {0, 0}), 44);
    EXPECT_EQ(medium.half(-56, {0, 0}), 32);
    EXPECT_EQ(medium.half(-10, {0, 0}), 40 - 2 * 8.0 / 48);

    // Inside the body, in the band where body and rim overlap, on the overhang and above the rim.
    EXPECT_TRUE(path.contains(QPointF(100, 150)));
    // Body and rim both cover this point. An odd-even fill would turn the overlap into a hole; the
    // winding fill keeps it inside.
    EXPECT_TRUE(path.contains(QPointF(100, 191)));
    // 42 from the middle is past the body's 40, so only the overhang holds this point; at the same
    // x but 20 below the base, the last check finds nothing.
    EXPECT_TRUE(path.contains(QPointF(142, 195)));
    EXPECT_FALSE(path.contains(QPointF(100, 203)));
    EXPECT_FALSE(path.contains(QPointF(142, 180)));

    const Rect box = medium.rect({0, 0});
    EXPECT_EQ(box, (Rect{-44, -56, 88, 58}));
    EXPECT_EQ(medium.size(), (Size{88, 58}));
    EXPECT_EQ(path.boundingRect(), QRectF(56, 144, 88, 58));
    const PotKind::Rim rim = medium.rim(base);
    EXPECT_EQ(rim.y, 202);
    // The rim's span is the width of 80 without the overhang, so it is narrower than the box of 88
    // above.
    EXPECT_EQ(rim.minX, 60);
    EXPECT_EQ(rim.maxX, 140);
}

TEST(PotKindTest, ATrunkAsWideAsTheLimitFits) {
    const PotKind small = *PotKind::find(std::string("piccolo"));
    EXPECT_TRUE(small.fits(32));
    EXPECT_FALSE(small.fits(32.01));
}

TEST(PotKindTest, AFlatPotHasStraightSidesInsteadOfADivisionByZero) {
    // The sides' slope divides by height - 8, so 8 gives a zero divisor, and 4 and 0 negative
    // ones.
    for (double height : {8.0, 4.0, 0.0}) {
        for (bool rim : {false, true}) {
            const QPainterPath path = potPath({0, 0}, 40, height, rim);
            for (int i = 0; i < path.elementCount(); ++i) {
                EXPECT_TRUE(std::isfinite(path.elementAt(i).x)) << height << rim;
                EXPECT_TRUE(std::isfinite(path.elementAt(i).y)) << height << rim;
            }
        }
        // A copy, so the shared catalogue keeps its own height and material.
        PotKind flat = PotKind::starter();
        flat.height = height;
        EXPECT_EQ(flat.half(0, {0, 0}), flat.width / 2);
        flat.material = PotMaterial::terracotta;
        // Taken well below the rim band, where the overhang would widen the result.
        EXPECT_EQ(flat.half(-20, {0, 0}), flat.width / 2);
    }
}

}  // namespace
}  // namespace verdany
