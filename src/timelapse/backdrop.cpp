/*
 * Paints what lies behind the plant and judges whether it is dark. The two luminance readings feed
 * darkBackdrop, while aspectFill places the picture that backdropImage paints over the colour.
 * BackdropKey::of gathers the same inputs that backdropImage reads, so an input added to one must
 * be added to the other, or a stale picture would be reused.
 */
#include "timelapse/backdrop.h"

#include <cmath>

#include "render/srgb_context.h"

namespace verdany {

namespace {

QRectF toQt(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace

double luminance(const QImage& image) {
    if (image.isNull()) return 1;
    auto ctx = sRGBContext(8, 8, true);
    if (!ctx) return 1;
    ctx->setHighQualityImages(false);
    // The whole picture is squeezed into the square whatever its proportions, so all its parts
    // count towards the mean.
    ctx->drawImage(QRectF(0, 0, 8, 8), image);
    const QImage& pixels = ctx->image();
    double sum = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const QRgb p = pixels.pixel(x, y);
            sum += 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p);
        }
    // 64 pixels, channels up to 255: an all-white picture gives 1, an even grey of 128 about
    // 0.502, which darkBackdrop takes as light.
    return sum / 64 / 255;
}

double luminance(const QColor& color) {
    if (!color.isValid()) return 1;
    const QColor c = color.toRgb();
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

Rect aspectFill(Size image, const Rect& rect) {
    // The larger ratio leaves no gap: a 200 × 100 picture over a 100 × 100 rectangle gets max(0.5,
    // 1) = 1 and starts 50 to the left of it. Both sides of `image` must be above zero.
    const double s = std::max(rect.width / image.width, rect.height / image.height);
    const double w = image.width * s, h = image.height * s;
    return {rect.x + (rect.width - w) / 2, rect.y + (rect.height - h) / 2, w, h};
}

bool darkBackdrop(const TimeLapseOptions& options) {
    if (options.picture) return luminance(*options.picture) < 0.5;
    if (options.background) return luminance(*options.background) < 0.5;
    return false;
}

std::optional<QImage> backdropImage(const TimeLapseOptions& options, int64_t w, int64_t h,
                                    const Framing& framing) {
    if (!options.background && !options.picture) return std::nullopt;
    auto ctx = sRGBContext(int(w), int(h), false);
    if (!ctx) return std::nullopt;
    // The colour goes down first, so it shows through transparent parts of the picture.
    if (options.background) {
        ctx->setFillColor(*options.background);
        ctx->fillAll();
    }
    ctx->setHighQualityImages(true);
    if (options.picture && !options.picture->isNull()) {
        const Size size{double(options.picture->width()), double(options.picture->height())};
        if (!options.pictureScreen) {
            ctx->drawImage(toQt(aspectFill(size, {0, 0, double(w), double(h)})), *options.picture);
        } else {
            const Rect& base = framing.fitted;
            const double k = double(w) / base.width;
            ctx->scale(k, k);
            ctx->translate(-base.x, -base.y);
            // From here on coordinates are the plant's points, not pixels. Uniting the screen with
            // the framed area keeps the picture covering the frame even where the framing reaches
            // past the screen.
            const Rect screen{framing.shift.dx, framing.shift.dy, options.pictureScreen->width,
                              options.pictureScreen->height};
            ctx->drawImage(toQt(aspectFill(size, screen.united(base))), *options.picture);
        }
    }
    return ctx->makeImage();
}

BackdropKey BackdropKey::of(const TimeLapseOptions& options, int64_t w, int64_t h, const Framing& framing) {
    BackdropKey key{.w = w,
                    .h = h,
                    .color = options.background,
                    .screen = options.pictureScreen,
                    .base = framing.fitted,
                    .shift = framing.shift};
    // Qt's cache key stands for the image data, not its look: unchanged copies share it, while the
    // same file loaded twice gives two keys.
    if (options.picture) key.picture = options.picture->cacheKey();
    return key;
}

}  // namespace verdany
