#include "render/thumbnails.h"

#include <algorithm>
#include <cmath>

#include "base/c_format.h"
#include "platform/bitmap_context.h"
#include "pots/pot_drawing.h"
#include "render/sprout_image.h"

namespace verdany {
namespace {

// Far beyond any shelf: a size read from elsewhere never commits more memory than this.
constexpr double kMaxPixels = 4096;

QImage drawPotThumbnail(const PotKind& kind, Size size, double ratio) {
    const double width = std::ceil(size.width * ratio);
    const double height = std::ceil(size.height * ratio);
    if (!(width >= 1 && height >= 1 && width <= kMaxPixels && height <= kMaxPixels)) return {};
    BitmapContext ctx(static_cast<int>(width), static_cast<int>(height), false);
    if (!ctx.isValid()) return {};
    ctx.scale(ratio, ratio);
    const double s = std::min(size.height / 100, size.width / 140);
    ctx.translate(size.width / 2, 6 * s);
    ctx.scale(s, s);
    drawPot(ctx, kind, {0, kind.height}, {.style = PotStyle::chosen(), .seed = 1, .details = true});
    QImage image = ctx.makeImage();
    image.setDevicePixelRatio(ratio);
    return image;
}

}  // namespace

const QImage& Thumbnails::pot(const PotKind& kind, Size size, double pixelRatio) {
    // The size is part of the key: two shelves asking for two sizes each get the picture they asked for.
    const std::string key = cFormat("vaso.%s.%gx%g@%g", kind.id.c_str(), size.width, size.height, pixelRatio);
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    return cache_.emplace(key, drawPotThumbnail(kind, size, pixelRatio)).first->second;
}

std::optional<QImage> Thumbnails::sprout(const Species& species) {
    const std::string key = "germoglio." + species.id;
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
    std::optional<QImage> picture = sproutImage(species, sproutPixels);
    if (!picture) return std::nullopt;
    picture->setDevicePixelRatio(sproutPixels / sproutSize.height);
    cache_.emplace(key, *picture);
    return picture;
}

}  // namespace verdany
