/*
 * Draws small shapes into a bitmap context and reads single pixels back, with expected values
 * worked out by hand from the geometry and the alpha. The context tests share one reader that
 * counts rows from the bottom, and a comparison with a tolerance for results that depend on
 * rounding or sampling. Clips, alpha and blend modes belong to the drawing state, so the order of
 * save, set, draw and restore is part of what is tested. The last tests cover grey masks, first as
 * plain images and then as a clip for drawing.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/bitmap_context.h"
#include "platform/color_blend.h"
#include "platform/grey_mask.h"

namespace verdany {
namespace {

// Pixel (x, y) with y counted up from the bottom row, as the context draws.
Pixel8 at(BitmapContext& ctx, int x, int y) {
    // The image stores its top row first, so the row is flipped: in a bitmap 3 high, y = 0 reads
    // row 2. Both formats used here keep four bytes a pixel in the order red, green, blue, alpha.
    // The coordinates are not checked and must lie inside the bitmap.
    const QImage& img = ctx.image();
    const uchar* p = img.constScanLine(img.height() - 1 - y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(Pixel8 actual, Pixel8 expected, int tolerance, const char* where) {
    SCOPED_TRACE(where);
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST(BitmapContextTest, StartsClearAndDrawsWithYUp) {
    BitmapContext clear(4, 3, false);
    ASSERT_TRUE(clear.isValid());
    EXPECT_EQ(clear.image().format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(at(clear, 2, 1), (Pixel8{0, 0, 0, 0}));

    // Without an alpha channel there is no clear colour, so the opaque bitmap starts black with
    // its fourth byte at 255.
    BitmapContext opaque(4, 3, true);
    EXPECT_EQ(opaque.image().format(), QImage::Format_RGBX8888);
    EXPECT_EQ(at(opaque, 2, 1), (Pixel8{0, 0, 0, 255}));

    clear.setFillColor(QColor(255, 0, 0));
    clear.fillRect(QRectF(0, 0, 1, 1));
    // User (0, 0) is the bottom-left pixel, which is the last row of the image.
    EXPECT_EQ(clear.image().pixelColor(0, 2), QColor(255, 0, 0));
    EXPECT_EQ(clear.image().pixelColor(0, 0).alpha(), 0);

    EXPECT_FALSE(BitmapContext(0, 5, false).isValid());
}

TEST(BitmapContextTest, DrawsIntoAGivenBufferAndImagesUpright) {
    // Each row is 64 bytes long although two pixels need only 8, so the context has to step by the
    // given row length and not by the width.
    std::vector<uchar> buffer(2 * 16 * 4, 0);
    BitmapContext ctx(2, 2, false, buffer.data(), 16 * 4);
    ASSERT_TRUE(ctx.isValid());
    QImage picture(1, 2, QImage::Format_RGBA8888);
    picture.setPixelColor(0, 0, QColor(255, 0, 0));  // top row
    picture.setPixelColor(0, 1, QColor(0, 0, 255));
    // The picture is one pixel wide and gets stretched to two. Without smoothing the red and blue
    // rows stay pure and can be compared exactly.
    ctx.setHighQualityImages(false);
    ctx.drawImage(QRectF(0, 0, 2, 2), picture);
    // Called for its effect and not its result: the buffer is read directly below, without going
    // through the image as the other tests do.
    ctx.image();
    EXPECT_EQ(buffer[0], 255);           // top row red
    // Byte 64 begins the second row and 2 more bytes lead to the blue of its first pixel. The byte
    // at 64 itself is the red one, which must be 0.
    EXPECT_EQ(buffer[16 * 4 + 2], 255);  // bottom row blue
    EXPECT_EQ(buffer[16 * 4 + 0], 0);
    // Four pixels need 16 bytes, so a row length of 8 cannot hold one row and the context must
    // refuse the buffer.
    EXPECT_FALSE(BitmapContext(4, 1, false, buffer.data(), 8).isValid());
}

TEST(BitmapContextTest, LinearGradientPaintsOnlyItsBandUnlessExtended) {
    const std::vector<GradientStop> stops{{0, QColor(0, 0, 0)}, {1, QColor(255, 255, 255)}};
    BitmapContext ctx(20, 2, false);
    ctx.drawLinearGradient(stops, QPointF(5, 0), QPointF(15, 0));
    EXPECT_EQ(at(ctx, 2, 0).a, 0);
    EXPECT_EQ(at(ctx, 17, 0).a, 0);
    // The centre of pixel 10 lies at 10.5, which is 0.55 of the way from 5 to 15 and gives about
    // 140. Sampling at the pixel's left edge would give about 128. The tolerance of 8 around 134
    // accepts both.
    expectNear(at(ctx, 10, 0), {134, 134, 134, 255}, 8, "middle of the band");
    EXPECT_LT(at(ctx, 6, 0).r, at(ctx, 13, 0).r);

    BitmapContext extended(20, 2, false);
    // The pair extends the gradient past its end but not before its start: x = 2 stays clear and x
    // = 18 takes the last colour.
    extended.drawLinearGradient(stops, QPointF(5, 0), QPointF(15, 0), {false, true});
    EXPECT_EQ(at(extended, 2, 1).a, 0);
    EXPECT_EQ(at(extended, 18, 1), (Pixel8{255, 255, 255, 255}));
}

TEST(BitmapContextTest, RadialGradientFillsTheSweptCirclesOnly) {
    const std::vector<GradientStop> stops{{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}};
    BitmapContext ctx(21, 21, false);
    ctx.drawRadialGradient(stops, QPointF(10.5, 10.5), 0, QPointF(10.5, 10.5), 8);
    expectNear(at(ctx, 10, 10), {255, 0, 0, 255}, 24, "centre");
    // The centre of pixel 14 is 4 away from the middle, half of the radius 8, so red and blue mix
    // equally. Pixel 20 is 10 away and stays clear.
    expectNear(at(ctx, 14, 10), {128, 0, 128, 255}, 20, "half way");
    EXPECT_EQ(at(ctx, 20, 10).a, 0);
    EXPECT_EQ(at(ctx, 0, 0).a, 0);
}

TEST(BitmapContextTest, ColorBlendKeepsLuminosityOfTheDestination) {
    // Red onto mid grey: luminosity 128/255 kept, red pushed back into gamut by hand:
    // (1, 0.288514, 0.288514), since 0.3 + 0.7 x 0.288514 = 0.50196.
    EXPECT_EQ(colorBlend({255, 0, 0, 255}, {128, 128, 128, 255}), (Pixel8{255, 74, 74, 255}));
    // Half of the blended colour and half of the grey: (255 + 128) / 2 rounds to 192 and (74 +
    // 128) / 2 is 101. The drawing below must reach the same pixel with the half carried by the
    // fill colour's alpha.
    EXPECT_EQ(colorBlend({255, 0, 0, 255}, {128, 128, 128, 255}, 0.5), (Pixel8{192, 101, 101, 255}));
    // Over a transparent destination the source stays as it is.
    EXPECT_EQ(colorBlend({100, 50, 0, 200}, {0, 0, 0, 0}), (Pixel8{100, 50, 0, 200}));

    BitmapContext ctx(3, 3, true);
    ctx.setFillColor(QColor(128, 128, 128));
    ctx.fillAll();
    ctx.setBlendMode(BlendMode::color);
    ctx.setFillColor(QColor::fromRgbF(1, 0, 0, 0.5));
    ctx.fillAll();
    EXPECT_EQ(at(ctx, 1, 1), (Pixel8{192, 101, 101, 255}));
}

TEST(BitmapContextTest, TransparencyLayerCompositesOnceWithItsAlpha) {
    auto draw = [](BitmapContext& ctx, bool layer) {
        // The alpha is set before the layer begins, so it applies to the finished layer. If it
        // also applied to the shapes inside, the overlap would come out near 96 instead of 128.
        ctx.setAlpha(0.5);
        if (layer) ctx.beginTransparencyLayer();
        ctx.setFillColor(QColor(255, 0, 0));
        ctx.fillRect(QRectF(0, 0, 6, 4));
        ctx.fillRect(QRectF(3, 0, 6, 4));
        if (layer) ctx.endTransparencyLayer();
    };
    BitmapContext plain(10, 4, false);
    draw(plain, false);
    // The second coat covers half of what the first left open: 0.5 + 0.5 x 0.5 = 0.75, and 0.75 x
    // 255 gives 191.
    EXPECT_EQ(at(plain, 4, 1).a, 191);  // two half-alpha coats
    BitmapContext layered(10, 4, false);
    draw(layered, true);
    expectNear(at(layered, 4, 1), {128, 0, 0, 128}, 1, "overlap");
    expectNear(at(layered, 1, 1), {128, 0, 0, 128}, 1, "single");
    EXPECT_EQ(at(layered, 9, 1).a, 0);
}

// A clip holds for every drawing made under it and ends with the state it was made in; another clip
// takes its place.
TEST(BitmapContextTest, EachDrawingUsesTheClipOfItsState) {
    BitmapContext ctx(6, 1, false);
    ctx.save();
    ctx.clipToRect(QRectF(0, 0, 2, 1));
    ctx.setFillColor(QColor(255, 0, 0));
    ctx.fillAll();
    // Filled twice on purpose: the clip must still hold for the second drawing and not be used up
    // by the first.
    ctx.fillAll();
    ctx.restore();
    EXPECT_EQ(at(ctx, 1, 0), (Pixel8{255, 0, 0, 255}));
    EXPECT_EQ(at(ctx, 3, 0).a, 0);
    ctx.save();
    // This clip does not overlap the first one. Had the first survived the restore, the two
    // together would let nothing through and pixel 5 would stay clear.
    ctx.clipToRect(QRectF(4, 0, 2, 1));
    ctx.setFillColor(QColor(0, 0, 255));
    ctx.fillAll();
    ctx.restore();
    EXPECT_EQ(at(ctx, 5, 0), (Pixel8{0, 0, 255, 255}));
    EXPECT_EQ(at(ctx, 3, 0).a, 0);
    ctx.setFillColor(QColor(0, 255, 0));
    ctx.fillRect(QRectF(2, 0, 2, 1));
    EXPECT_EQ(at(ctx, 3, 0), (Pixel8{0, 255, 0, 255})) << "no clip once the states are restored";
    EXPECT_EQ(at(ctx, 1, 0), (Pixel8{255, 0, 0, 255}));
}

// The clear mode takes away what it covers: everywhere it draws on the bitmap, and inside a transparency
// layer only what the layer holds, so that the picture under the layer shows through.
TEST(BitmapContextTest, ClearModeClearsWhatItCovers) {
    BitmapContext ctx(8, 4, false);
    ctx.setFillColor(QColor(255, 0, 0));
    ctx.fillAll();
    ctx.save();
    ctx.setBlendMode(BlendMode::clear);
    ctx.fillRect(QRectF(0, 0, 2, 4));
    // At half alpha the clear mode removes half of the red, leaving 128 in both the colour and the
    // alpha, since the pixels are premultiplied.
    ctx.setAlpha(0.5);
    ctx.fillRect(QRectF(2, 0, 1, 4));
    ctx.restore();
    EXPECT_EQ(at(ctx, 1, 1), (Pixel8{0, 0, 0, 0}));
    expectNear(at(ctx, 2, 1), {128, 0, 0, 128}, 1, "half cleared");

    ctx.beginTransparencyLayer();
    ctx.setFillColor(QColor(0, 0, 255));
    ctx.fillRect(QRectF(4, 0, 4, 4));
    ctx.save();
    ctx.setBlendMode(BlendMode::clear);
    // Takes away the right half of the layer's blue. Pixel 5 keeps the blue, while pixel 7 shows
    // the red painted before the layer began.
    ctx.fillRect(QRectF(6, 0, 2, 4));
    ctx.restore();
    ctx.endTransparencyLayer();
    EXPECT_EQ(at(ctx, 5, 1), (Pixel8{0, 0, 255, 255}));
    EXPECT_EQ(at(ctx, 7, 1), (Pixel8{255, 0, 0, 255})) << "the layer's cut shows the bitmap under it";

    // Through a grey mask the clearing follows the mask's grey values.
    BitmapContext masked(2, 1, false);
    masked.setFillColor(QColor(0, 255, 0));
    masked.fillAll();
    QImage mask(2, 1, QImage::Format_Grayscale8);
    mask.setPixelColor(0, 0, QColor(255, 255, 255));
    mask.setPixelColor(1, 0, QColor(0, 0, 0));
    // The mask is set only after the green fill. Set earlier, it would have kept the green out of
    // the black pixel, and there would be nothing left there to compare.
    masked.clipToMask(QRectF(0, 0, 2, 1), mask);
    masked.setBlendMode(BlendMode::clear);
    masked.fillAll();
    EXPECT_EQ(at(masked, 0, 0).a, 0);
    EXPECT_EQ(at(masked, 1, 0), (Pixel8{0, 255, 0, 255}));
}

TEST(BitmapContextTest, ShadowIsOffsetUpAndBlurredByHalfItsBlur) {
    BitmapContext sharp(20, 20, false);
    // The shape covers x 2 to 6 and y 10 to 14. Moved by (3, -2), its shadow covers x 5 to 9 and y
    // 8 to 12, so (7, 9) lies in the shadow alone and (7, 13) just above it.
    sharp.setShadow(Shadow{QPointF(3, -2), 0, QColor(0, 0, 255)});
    sharp.setFillColor(QColor(255, 0, 0));
    sharp.fillRect(QRectF(2, 10, 4, 4));
    EXPECT_EQ(at(sharp, 3, 12), (Pixel8{255, 0, 0, 255}));  // the shape over its shadow
    EXPECT_EQ(at(sharp, 7, 9), (Pixel8{0, 0, 255, 255}));   // shadow only, moved right and down
    EXPECT_EQ(at(sharp, 7, 13).a, 0);

    BitmapContext blurred(40, 10, false);
    blurred.setShadow(Shadow{QPointF(20, 0), 4, QColor(0, 0, 0)});
    // The rectangle runs far beyond the bitmap above and below, so its upper and lower edges add
    // no blur and only the profile along x is measured.
    blurred.fillRect(QRectF(0, -100, 5, 300));
    // The shadow covers x 20..25; with sigma 2 the alpha at a pixel centre d1 and d2 from the edges is
    // Phi(d1 / 2) - Phi(-d2 / 2).
    auto phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    for (int x : {18, 20, 22, 24, 27}) {
        const double c = x + 0.5;
        // For x = 22 the centre 22.5 is 2.5 from both edges: Phi(1.25) - Phi(-1.25) is about 0.79.
        // Even in the middle the alpha stays below 1, because the shadow is narrow for its blur.
        const double expected = phi((c - 20) / 2) - phi((c - 25) / 2);
        EXPECT_NEAR(at(blurred, x, 5).a / 255.0, expected, 0.03) << "x = " << x;
    }
}

TEST(GreyMaskTest, MasksAndGreyBitmaps) {
    QImage clear(3, 2, QImage::Format_RGBA8888_Premultiplied);
    clear.fill(Qt::transparent);
    QImage solid(3, 2, QImage::Format_RGBX8888);
    solid.fill(QColor(10, 200, 30));
    const QImage clearMask = alphaMask(clear);
    const QImage solidMask = alphaMask(solid);
    EXPECT_EQ(clearMask.format(), QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(clearMask.constScanLine(y)[x], 0);
            EXPECT_EQ(solidMask.constScanLine(y)[x], 255);
        }

    // Rows are 4 bytes long for 3 pixels. The two nines are padding and must not appear in the
    // packed result.
    const uint8_t bytes[] = {0, 64, 128, 9, 255, 32, 16, 9};
    const QImage grey = greyImage(3, 2, bytes, 4);
    EXPECT_EQ(greyBitmap(grey, 3, 2), (std::vector<uint8_t>{0, 64, 128, 255, 32, 16}));

    QImage red(3, 2, QImage::Format_RGBA8888);
    red.fill(QColor(255, 0, 0));
    const QImage masked = maskedImage(red, grey);
    // The grey value becomes the alpha of the red pixel: 128 at (2, 0), 0 at (0, 0) and 255 at (0,
    // 1), where the second row begins.
    EXPECT_EQ(masked.pixelColor(2, 0).alpha(), 128);
    EXPECT_EQ(masked.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(masked.pixelColor(0, 1), QColor(255, 0, 0));
}

TEST(GreyMaskTest, ClipToMaskLetsGreyValuesThrough) {
    const uint8_t bytes[] = {255, 255, 0, 0, 255, 255, 0, 0};  // left half white, upright
    const QImage mask = greyImage(4, 2, bytes, 4);
    BitmapContext ctx(8, 4, false);
    // The mask of 4 by 2 is stretched over 8 by 4, so its two white columns cover x 0 to 4.
    ctx.clipToMask(QRectF(0, 0, 8, 4), mask);
    ctx.setFillColor(QColor(0, 255, 0));
    ctx.fillAll();
    EXPECT_EQ(at(ctx, 1, 1), (Pixel8{0, 255, 0, 255}));
    EXPECT_EQ(at(ctx, 6, 2).a, 0);
}

}  // namespace
}  // namespace verdany
