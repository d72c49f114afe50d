/*
 * Draws pots into off-screen bitmaps and judges them by their pixels. Several tests draw a pot
 * twice with one option changed and compare the two pictures, so a difference can come from that
 * option alone; others probe single points for colour, lightness or coverage. Positions are in
 * points with y upward, and PotCanvas turns them into pixels, whose rows run downward.
 */
#include <gtest/gtest.h>

#include "pot_fixtures.h"
#include "pots/pot_drawing.h"
#include "pots/pot_style.h"

namespace verdany::test {
namespace {

// The base lies near the top of a pot, not at its foot: the outline runs from kBase.y - height to
// kBase.y + 2, so a pot 56 points high spans y 44 to 102.
constexpr Point kBase{100, 100};

// Each call draws on a fresh canvas, so two results differ only by what drawPot itself does with
// its arguments.
QImage drawn(const PotKind& kind, const PotDrawing& how, double scale = 2) {
    PotCanvas canvas(kind, kBase, scale);
    drawPot(canvas.ctx(), kind, kBase, how);
    return canvas.image();
}

// Picks the first style whose name begins with the prefix; the callers' trailing space keeps
// longer words from matching. Without a match it returns a default style instead of failing, so a
// renamed row has to be renamed in the callers too.
PotStyle named(const char* prefix) {
    for (const PotStyle& style : PotStyle::variants())
        if (style.name.starts_with(prefix)) return style;
    return {};
}

TEST(PotStyleTest, TheChosenLooksAreTheLastRows) {
    // The counts are asserted first because back() on an empty table is undefined.
    ASSERT_EQ(PotStyle::variants().size(), 7u);
    ASSERT_EQ(PlasticStyle::variants().size(), 8u);
    EXPECT_EQ(PotStyle::chosen(), PotStyle::variants().back());
    EXPECT_EQ(PotStyle::chosen().grainSize, 0.45);
    EXPECT_EQ(PlasticStyle::chosen(), PlasticStyle::variants().back());
    EXPECT_EQ(PlasticStyle::chosen().sheen, 0.4);
    EXPECT_EQ(PotStyle::flat().name, "Attuale (tinta unita)");
    EXPECT_EQ(PotStyle::flat().shade, 0);
}

TEST(PotDrawingTest, IsPixelIdenticalOnEveryCall) {
    for (const PotKind& kind : PotKind::all()) {
        const QImage a = drawn(kind, {.seed = 5});
        EXPECT_EQ(a, drawn(kind, {.seed = 5})) << kind.id;
    }
}

// What changes a pot's picture: the seed only where its stream draws (terracotta rings and grain), the
// details only where the style has grain, the terracotta style never a plastic pot.
TEST(PotDrawingTest, SeedDetailsAndStyleChangeOnlyWhatTheyDraw) {
    // The two drawings of a row differ in one field, and `same` says whether that field may show
    // in the picture.
    struct Row {
        const char* name;
        const char* kind;
        PotDrawing a;
        PotDrawing b;
        bool same;
    };
    const Row rows[] = {
        {"terracotta, another seed", "medio", {.seed = 1}, {.seed = 2}, false},
        {"terracotta flat, another seed",
         "medio",
         {.style = PotStyle::flat(), .seed = 1},
         {.style = PotStyle::flat(), .seed = 2},
         true},
        {"terracotta, no grain", "medio", {.details = true}, {.details = false}, false},
        {"terracotta without grain in its style",
         "grande",
         {.style = named("E "), .details = true},
         {.style = named("E "), .details = false},
         true},
        {"plastic, another seed", "plastica-medio", {.seed = 1}, {.seed = 2}, true},
        {"plastic, another terracotta style",
         "plastica-grande",
         {.style = PotStyle::flat()},
         {.style = named("D ")},
         true},
        {"plastic, no ribs", "plastica-piccolo", {.details = true}, {.details = false}, false},
    };
    for (const Row& row : rows) {
        const PotKind kind = potKind(row.kind);
        // Checks both directions: a `false` row fails when an option is ignored, a `true` row when
        // it leaks into a pot it should not touch.
        EXPECT_EQ(drawn(kind, row.a) == drawn(kind, row.b), row.same) << row.name;
    }
}

// The flat style gives body and rim in the kind's colour alone.
TEST(PotDrawingTest, TheFlatStyleFillsTheKindsColour) {
    const PotKind kind = potKind("piccolo");
    PotCanvas canvas(kind, kBase);
    drawPot(canvas.ctx(), kind, kBase, {.style = PotStyle::flat()});
    const QRgb colour = kind.color().rgba();
    // Two points lie at x 100, on the middle line. The one at x 72 is 28 left of it, past half the
    // width of 27.5, so only the rim's overhang covers it.
    for (const QPointF p : {QPointF(100, 80), QPointF(80, 92), QPointF(100, 97), QPointF(72, 99)})
        EXPECT_EQ(canvas.at(p.x(), p.y()).rgba(), colour) << p.x() << ", " << p.y();
}

// Pixels whose every corner lies outside the outline (grown by the lip for plastic) stay clear.
TEST(PotDrawingTest, DrawsNothingOutsideTheOutline) {
    for (const PotKind& kind : PotKind::all()) {
        const double scale = 2;
        PotCanvas canvas(kind, kBase, scale);
        drawPot(canvas.ctx(), kind, kBase);
        const QImage image = canvas.image();
        QPainterPath allowed = kind.path(kBase);
        if (kind.rimless()) {
            // How far the flared side stands out past half the width at the top edge: 28.75 - 27.5
            // = 1.25 for the small plastic pot. The lip may reach one point further on each side,
            // within the top 2.6 points.
            const double t = kind.half(kBase.y + 2, kBase) - kind.width / 2;
            allowed.addRect(kBase.x - kind.width / 2 - t - 1, kBase.y + 2 - 2.6, kind.width + 2 * t + 2, 2.6);
        }
        const Rect area = potArea(kind, kBase);
        int64_t stray = 0;
        int64_t covered = 0;
        for (int py = 0; py < image.height(); ++py) {
            for (int px = 0; px < image.width(); ++px) {
                // The pixel's lower left corner in points; the row is flipped because image rows
                // count from the top.
                const double x = area.x + px / scale;
                const double y = area.y + (image.height() - 1 - py) / scale;
                // The pixel grown by half a point on every side, so that smoothed edge pixels do
                // not count as stray.
                const QRectF pixel(x - 0.5, y - 0.5, 1 / scale + 1, 1 / scale + 1);
                const int alpha = qAlpha(image.pixel(px, py));
                covered += alpha == 255;
                if (alpha > 0 && !allowed.intersects(pixel)) ++stray;
            }
        }
        EXPECT_EQ(stray, 0) << kind.id;
        // Keeps an empty picture from passing: a pot of 55 by 40 points at scale 2 needs more than
        // 55 * 40 * 4 * 0.8 = 7040 fully opaque pixels.
        EXPECT_GT(covered, kind.width * kind.height * scale * scale * 0.8) << kind.id;
    }
}

// The columns of a row near the foot where the ribs change the picture, as runs.
int ribRuns(const PotKind& kind) {
    const double scale = 4;
    PotCanvas with(kind, kBase, scale);
    drawPlasticPot(with.ctx(), kind, kBase, {.ribs = true});
    PotCanvas without(kind, kBase, scale);
    drawPlasticPot(without.ctx(), kind, kBase, {.ribs = false});
    const QImage a = with.image();
    const QImage b = without.image();
    // A tenth of the height above the foot: y 64 for a pot 40 points high.
    const double y = kBase.y - kind.height + 0.1 * kind.height;
    int runs = 0;
    bool inRun = false;
    // Steps by 1 / scale, one pixel column at a time, so that no narrow rib is skipped.
    for (double x = kBase.x - kind.width / 2; x < kBase.x + kind.width / 2; x += 1 / scale) {
        const bool differs = with.pixel(a, x, y) != without.pixel(b, x, y);
        // Counts only the column where a difference begins, so a rib several pixels wide is one
        // run; ribs need an unchanged column between them to count apart.
        runs += differs && !inRun;
        inRun = differs;
    }
    return runs;
}

TEST(PotDrawingTest, PlasticFeetHaveRibsByWidth) {
    EXPECT_EQ(ribRuns(potKind("plastica-piccolo")), 5);
    EXPECT_EQ(ribRuns(potKind("plastica-medio")), 7);
    EXPECT_EQ(ribRuns(potKind("plastica-grande")), 13);
}

// The step line lies max(0.12 h, 5) below the top edge: a light line over a dark one.
TEST(PotDrawingTest, ThePlasticStepLineSitsBelowTheTopEdge) {
    struct Row {
        const char* kind;
        double depth;
    };
    // For heights of 40 and 88 points, 0.12 h gives 4.8, raised to the minimum of 5, and 10.56,
    // which stands.
    for (const Row& row : {Row{"plastica-piccolo", 5}, Row{"plastica-grande", 10.56}}) {
        const PotKind kind = potKind(row.kind);
        PlasticStyle smooth = PlasticStyle::chosen();
        // Without ridges and otherwise in the chosen style, the second pot differs from the first
        // by the step line alone.
        smooth.ridges = 0;
        PotCanvas with(kind, kBase, 8);
        drawPlasticPot(with.ctx(), kind, kBase);
        PotCanvas without(kind, kBase, 8);
        drawPlasticPot(without.ctx(), kind, kBase, {.style = smooth});
        const QImage a = with.image();
        const QImage b = without.image();
        // Measured down from the top edge at kBase.y + 2: y 97 for the small pot and 91.44 for the
        // large one.
        const double e = kBase.y + 2 - row.depth;
        const double x = kBase.x + 3;
        EXPECT_GT(with.pixel(a, x, e + 0.35).lightness(), without.pixel(b, x, e + 0.35).lightness())
            << row.kind;
        EXPECT_LT(with.pixel(a, x, e - 0.55).lightness(), without.pixel(b, x, e - 0.55).lightness())
            << row.kind;
        // Two points above and below the step both pictures must agree, which keeps the line
        // narrow.
        EXPECT_EQ(with.pixel(a, x, e + 2), without.pixel(b, x, e + 2)) << row.kind;
        EXPECT_EQ(with.pixel(a, x, e - 2), without.pixel(b, x, e - 2)) << row.kind;
    }
}

// Terracotta is lit from the left: the body is lighter left of its middle than at its right edge, and
// its foot is darker than its middle.
TEST(PotDrawingTest, TerracottaIsShadedAcrossAndAtTheFoot) {
    const PotKind kind = potKind("grande");
    PotCanvas canvas(kind, kBase);
    drawPot(canvas.ctx(), kind, kBase, {.style = named("A ")});
    const double mid = kBase.y - kind.height / 2;
    // With a width of 130 the points lie 23.4 left and 58.5 right of the middle, the second just
    // inside the body's edge. The margin of 30, on a lightness scale of 0 to 255, asks for clear
    // shading and not a rounding difference.
    EXPECT_GT(canvas.at(kBase.x - 0.18 * kind.width, mid).lightness(),
              canvas.at(kBase.x + 0.45 * kind.width, mid).lightness() + 30);
    EXPECT_LT(canvas.at(kBase.x, kBase.y - kind.height + 1).lightness(), canvas.at(kBase.x, mid).lightness());
}

}  // namespace
}  // namespace verdany::test
