/*
 * Checks the decorations and backdrop of a time-lapse film piece by piece, without making a film.
 * Pure functions such as the rate text, the backdrop's light or dark choice and the preview size
 * run through tables of named cases. The logo is checked by measuring its pixels. The clock and
 * the icon column are drawn alone through the Decorations fixture, and the tests then probe
 * rectangles or single pixels of the image. Drawing coordinates run upwards while image rows run
 * downwards, so a new probe must keep to one of the two.
 */
#include <gtest/gtest.h>

#include "render/srgb_context.h"
#include "timelapse/backdrop.h"
#include "timelapse/preview_image.h"
#include "timelapse/time_lapse_art.h"
#include "timelapse/verdany_logo.h"

namespace verdany::test {
namespace {

// Below four cycles a second the expected figures fit four hours per cycle: 0.1 gives 0.4 h, or 24
// min, and 3.9 gives 15.6 h, rounded to 16. From four on they fit half the rate in days, so 10
// gives 5. The day word is passed in by the caller.
TEST(ClockRate, TextAroundFourCyclesASecondAndAtTheEdges) {
    struct Case {
        const char* name;
        double rate;
        std::optional<std::string> text;
    } cases[] = {
        {"no rate", 0, std::nullopt},
        {"a slow film in minutes", 0.1, "1 s = 24 min"},
        {"never below a minute", 0.001, "1 s = 1 min"},
        {"two cycles a second in hours", 2, "1 s = 8 h"},
        {"just under four rounds to 16 hours", 3.9, "1 s = 16 h"},
        {"four cycles a second turns to days", 4, "1 s = 2 giorni"},
        {"ten cycles a second", 10, "1 s = 5 giorni"},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeLapseArt::rateText(c.rate, "giorni"), c.text) << c.name;
    // Half of 7 is 3.5, so 3 fits a halving that drops the remainder.
    EXPECT_EQ(TimeLapseArt::day(7), 3);
}

TEST(Backdrop, LightOrDarkDecorations) {
    // One flat colour makes the picture's luminance that of the colour itself.
    const auto filled = [](QColor colour) {
        QImage image(16, 16, QImage::Format_RGBA8888_Premultiplied);
        image.fill(colour);
        return image;
    };
    struct Case {
        const char* name;
        TimeLapseOptions options;
        bool dark;
    } cases[] = {
        {"a transparent film is light", {}, false},
        {"a black colour is dark", {.background = QColor(0, 0, 0)}, true},
        {"mid grey at exactly 0.5 counts as light",
         {.background = QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
         false},
        {"the picture wins over the colour",
         {.background = QColor(255, 255, 255), .picture = filled(QColor(10, 10, 40))},
         true},
    };
    for (const Case& c : cases) EXPECT_EQ(darkBackdrop(c.options), c.dark) << c.name;
    // An image without pixels counts as fully light, on the same side as a transparent film.
    EXPECT_EQ(luminance(QImage()), 1);
    EXPECT_NEAR(luminance(filled(QColor(255, 255, 255))), 1, 1e-9);
}

TEST(Backdrop, AspectFillCoversTheRectangleAboutItsCentre) {
    // Width needs a scale of 0.5 and height a scale of 1. The larger one wins so that no strip
    // stays uncovered, and the 100 units of extra width are split evenly, which puts the left edge
    // at -50.
    const Rect r = aspectFill({200, 100}, {0, 0, 100, 100});
    EXPECT_EQ(r, (Rect{-50, 0, 200, 100}));
}

TEST(Backdrop, AKeyChangesWithTheColourAndPictureButNotWithOtherOptions) {
    const Framing framing{.fitted = {0, 0, 400, 700}};
    TimeLapseOptions options{.background = QColor(10, 20, 30)};
    const BackdropKey key = BackdropKey::of(options, 270, 480, framing);
    TimeLapseOptions zoomed = options;
    zoomed.zoom = 2;
    zoomed.clock = true;
    EXPECT_EQ(BackdropKey::of(zoomed, 270, 480, framing), key);
    TimeLapseOptions recoloured = options;
    // One step in a single channel must already make another key, or a backdrop of the old colour
    // would pass for the new one.
    recoloured.background = QColor(10, 20, 31);
    EXPECT_FALSE(BackdropKey::of(recoloured, 270, 480, framing) == key);
    EXPECT_FALSE(BackdropKey::of(options, 480, 270, framing) == key);
}

TEST(VerdanyLogo, ExactlyAsWideAsAskedAndTrimmed) {
    for (const bool dark : {false, true}) {
        const auto logo = VerdanyLogo::image(184, dark);
        ASSERT_TRUE(logo);
        EXPECT_EQ(logo->width(), 184);
        EXPECT_GT(logo->height(), 10);
        // 92 is half the asked width, so the logo must be more than twice as wide as it is high.
        EXPECT_LT(logo->height(), 92);
        // Trimmed: the picture touches its left and right edges.
        const auto bounds = VerdanyLogo::alphaBounds(*logo);
        ASSERT_TRUE(bounds);
        // Columns run from 0 to 183 and QRect's right() is inclusive, so one column of slack is
        // left on either side.
        EXPECT_LE(bounds->left(), 1);
        EXPECT_GE(bounds->right(), 182);
    }
    EXPECT_FALSE(VerdanyLogo::image(0, false));
    QImage empty(8, 8, QImage::Format_RGBA8888_Premultiplied);
    empty.fill(Qt::transparent);
    EXPECT_FALSE(VerdanyLogo::alphaBounds(empty));
    // A single faint pixel, with alpha 9 of 255, already counts as part of the picture.
    empty.setPixelColor(3, 5, QColor(0, 0, 0, 9));
    EXPECT_EQ(VerdanyLogo::alphaBounds(empty), QRect(3, 5, 1, 1));
}

TEST(VerdanyLogo, TheLetteringTakesTheBackdropsInk) {
    const auto light = VerdanyLogo::image(300, false);
    const auto dark = VerdanyLogo::image(300, true);
    ASSERT_TRUE(light && dark);
    // The darkest opaque pixel of the light logo is its lettering, #3b3a33; the dark logo's is lighter.
    const auto darkest = [](const QImage& image) {
        int least = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() == 255)
                    least = std::min(least, c.red());
        return least;
    };
    EXPECT_NEAR(darkest(*light), 0x3b, 3);
    EXPECT_GT(darkest(*dark), 0x90);
}

TEST(PreviewSize, ByFormatAndScale) {
    using Format = TimeLapseOptions::Format;
    struct Case {
        const char* name;
        Format format;
        double scale;
        // A quarter of 1080 by 1920 is 270 by 480. At 0.001 both sides would be about 1 or 2
        // pixels and are raised to 16 separately, so the vertical shape becomes a square there.
        TimeLapseOptions::PixelSize size;
    } cases[] = {
        {"vertical at a quarter", Format::vertical, 0.25, {270, 480}},
        {"horizontal at a quarter", Format::horizontal, 0.25, {480, 270}},
        {"square at a quarter", Format::square, 0.25, {270, 270}},
        {"never under 16 pixels", Format::vertical, 0.001, {16, 16}},
        {"full size", Format::vertical, 1, {1080, 1920}},
    };
    for (const Case& c : cases) EXPECT_EQ(previewSize(c.format, c.scale), c.size) << c.name;
}

// The decorations of a 1080 × 1920 film drawn on their own.
class Decorations : public ::testing::Test {
protected:
    // Each call draws into a new context of the film's size, so a test sees only what its own
    // callback drew.
    QImage drawn(const std::function<void(BitmapContext&)>& draw) {
        auto ctx = sRGBContext(int(art.W), int(art.H), false);
        draw(*ctx);
        return ctx->makeImage();
    }
    // Whether anything was drawn in the rectangle, given y up.
    static bool inked(const QImage& image, QRect upRect) {
        // With y up, top() is the lower edge of the rectangle. In an image 1920 high, y = 0 is row
        // 1919. The rectangle must lie inside the image, and alpha up to 40 counts as empty.
        for (int y = upRect.top(); y <= upRect.bottom(); ++y)
            for (int x = upRect.left(); x <= upRect.right(); ++x)
                if (qAlpha(image.pixel(x, image.height() - 1 - y)) > 40) return true;
        return false;
    }
    TimeLapseArt art{.o = {.background = QColor(250, 250, 250)}, .W = 1080, .H = 1920};
};

TEST_F(Decorations, TheClockStandsInTheBottomRightCorner) {
    const QImage image =
        drawn([&](BitmapContext& ctx) { art.drawClock(ctx, {.cycle = 7, .hours = 12, .rate = 2}); });
    // Face of 81 px with its centre 48.6 + 40.5 from the right and the bottom.
    EXPECT_TRUE(inked(image, QRect(1080 - 49 - 81, 49, 81, 81)));
    // Both hands at twelve: straight above the centre, none below it.
    const int cx = int(1080 - 48.6 - 40.5);
    EXPECT_TRUE(inked(image, QRect(cx - 1, int(89.1 + 10), 3, 10)));
    // This strip covers y 69 to 80, still inside the face, whose lower edge is at 48.6. The face
    // must therefore leave the space between its marks nearly clear.
    EXPECT_FALSE(inked(image, QRect(cx - 1, int(89.1 - 20), 3, 12)));
    // The day and the rate to the left of the state symbol, nothing at the far left.
    EXPECT_TRUE(inked(image, QRect(700, 60, 240, 60)));
    EXPECT_FALSE(inked(image, QRect(0, 0, 500, 300)));
}

TEST_F(Decorations, IconsInTheTopRightCornerAndNamelessIconsGetNoName) {
    QImage icon(64, 64, QImage::Format_RGBA8888_Premultiplied);
    icon.fill(QColor(200, 30, 30));
    art.o.icons = {{icon, ""}, {icon, "un nome molto lungo per una cartella qualunque"}};
    art.o.iconNames = true;
    // The colour probe below reads column 940 and row 88 counted from the top, unlike the inked()
    // probes, which count from the bottom.
    const QImage image = drawn([&](BitmapContext& ctx) { art.drawIconColumn(ctx); });
    // Icon side 97.2, margin 48.6: the first icon's square lies just inside the corner.
    EXPECT_EQ(image.pixelColor(int(1080 - 48.6 - 1.35 * 97.2 + 40), int(48.6 + 40)), QColor(200, 30, 30));
    // The step from one icon to the next is about 193.2. Each name strip starts 2.6 g below its
    // icon and is 2 g high, which leaves about 12 pixels free so that the icon's own edge is not
    // taken for a name.
    const double g = 0.21 * 97.2, step = 1.4 * 97.2 + 2.8 * g;
    // Under the first icon no name; under the second one, shortened to fit its box.
    EXPECT_FALSE(inked(
        image, QRect(int(1080 - 48.6 - 1.4 * 97.2), int(1920 - 48.6 - 97.2 - 2.6 * g), 130, int(2 * g))));
    EXPECT_TRUE(inked(image, QRect(int(1080 - 48.6 - 1.4 * 97.2), int(1920 - 48.6 - step - 97.2 - 2.6 * g),
                                   130, int(2 * g))));
    // The icon boxes start near x = 895, so a long name that ran out to the left instead of being
    // shortened would show up here.
    EXPECT_FALSE(inked(image, QRect(0, 0, 800, 1920)));
}

}  // namespace
}  // namespace verdany::test
