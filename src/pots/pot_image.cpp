/*
 * Decides which layers make up a pot picture and renders them into an image. `potImage` sizes a
 * bitmap from `potArea`, shifts the origin so that the pot's base falls inside it, and lets
 * `drawPotPicture` paint. What is painted outside `potArea` is lost from the image, so the two
 * must stay in step.
 */
#include "pots/pot_image.h"

#include <cmath>

#include "platform/bitmap_context.h"
#include "pots/broken_pot.h"
#include "pots/pot_drawing.h"
#include "pots/pot_wear_drawing.h"
#include "pots/pot_wear_paths.h"
#include "pots/root_ball.h"

namespace verdany {
namespace {

// The largest side of a pot picture in pixels: far beyond any screen's pot, small enough to allocate.
constexpr double kMaxPixels = 8192;

}  // namespace

Rect potArea(const PotKind& kind, Point base) {
    const double w = kind.width;
    // A pot 55 wide gets 33 + 12 = 45 pt of room on both sides.
    const double f = 0.6 * w + 12;
    return {base.x - w / 2 - 4 - f, base.y - kind.height - 6, w + 8 + 2 * f, kind.height + 28};
}

void drawPotPicture(BitmapContext& ctx, const PotKind& kind, Point base, const PotPicture& picture) {
    // `bare` wins over `broken`, and both ignore `stage` and `trunk`.
    if (picture.bare) {
        drawBareRootBall(ctx, kind, base, picture.seed);
    } else if (picture.broken) {
        drawBrokenPot(ctx, kind, base, {.seed = picture.seed, .rootBall = picture.ballInside});
        if (picture.ballInside)
            drawPotWear(ctx, kind, base, potWearPaths(kind, base, 1, picture.seed).baseOnly());
    } else {
        drawPot(ctx, kind, base, {.seed = picture.seed});
        if (picture.stage > 0)
            drawPotWear(ctx, kind, base, potWearPaths(kind, base, picture.stage, picture.seed),
                        {.trunk = picture.trunk});
    }
}

std::optional<QImage> potImage(const PotKind& kind, const PotPicture& picture, double scale) {
    const Rect area = potArea(kind, {0, 0});
    const double width = std::ceil(scale * area.width);
    const double height = std::ceil(scale * area.height);
    // Written as a negated test so that a NaN scale fails too. It has to come before the casts,
    // since converting a double too large for an int is undefined.
    if (!(width >= 1 && height >= 1 && width <= kMaxPixels && height <= kMaxPixels)) return std::nullopt;
    BitmapContext ctx(static_cast<int>(width), static_cast<int>(height), false);
    if (!ctx.isValid()) return std::nullopt;
    // Scaling first means that the shift below is given in points, not pixels.
    ctx.scale(scale, scale);
    ctx.translate(-area.minX(), -area.minY());
    drawPotPicture(ctx, kind, {0, 0}, picture);
    QImage image = ctx.makeImage();
    image.setDevicePixelRatio(scale);
    return image;
}

}  // namespace verdany
