/*
 * Turns vector symbols and icons into images scaled to one sprite size, each paired with the
 * offset of its hot spot from the image centre. Sprites share one map under a string key: a hit
 * returns at once, a failure stores nothing, so the next call tries again. The ring of discs has
 * its own cache, and spout() measures from the hot spots that drop() and bag() choose, so these
 * have to change together.
 */
#include "timelapse/tool_sprites.h"

#include <cmath>

#include "render/srgb_context.h"
#include "timelapse/sprite_outline.h"
#include "timelapse/tool_icons.h"
#include "timelapse/tool_symbols.h"

namespace verdany {

namespace {

constexpr double kShearsAngle = 0.6;

}  // namespace

std::optional<ToolSprites::Sprite> ToolSprites::shears() {
    if (const auto found = cache_.find("forbici"); found != cache_.end()) return found->second;
    const auto symbol = ToolSymbols::symbol("scissors", 22, ToolSymbols::Weight::semibold);
    if (!symbol) return std::nullopt;
    const double k = size / symbol->height;
    const auto image = outlinedImage(*symbol, k, true, kShearsAngle);
    if (!image) return std::nullopt;
    // The blades' meeting point, 0.28 of the width right of the centre, mirrored and turned as drawn.
    const double w = symbol->width;
    // Turning (0.28 w, 0) by the angle and then negating x gives these signs. For size 100 and a
    // symbol 24 wide and 20 high, k is 5 and the offset about (-27.7, 19.0).
    const Sprite sprite{*image,
                        {k * -0.28 * w * std::cos(kShearsAngle), k * 0.28 * w * std::sin(kShearsAngle)}};
    return cache_.emplace("forbici", sprite).first->second;
}

std::optional<ToolSprites::Sprite> ToolSprites::axe() {
    return drawn("accetta", ToolIcons::axePicture(), ToolIcons::axeEdge);
}

std::optional<ToolSprites::Sprite> ToolSprites::shovel() {
    return drawn("pala", ToolIcons::shovelPicture(), ToolIcons::shovelTip);
}

std::optional<ToolSprites::Sprite> ToolSprites::drop() {
    return pouring("goccia", "drop.fill", {0.5, 0.36});
}

std::optional<ToolSprites::Sprite> ToolSprites::bag() {
    return pouring("sacchetto", "bag.fill", {0.5, 0.42});
}

std::optional<ToolSprites::Sprite> ToolSprites::drawn(const std::string& key, const ToolPicture& icon,
                                                      Point hot) {
    // Only the key is compared, not the icon or hot spot, so each tool needs a key of its own.
    if (const auto found = cache_.find(key); found != cache_.end()) return found->second;
    const double k = size * 1.15 / 24;
    const auto image = outlinedImage(icon, k, false, 0);
    if (!image) return std::nullopt;
    // 12 is the middle of the 24-unit icon box. With size 100, k is about 4.79, and a hot spot at
    // (18, 4) becomes about (28.75, -38.3).
    return cache_.emplace(key, Sprite{*image, {(hot.x - 12) * k, (hot.y - 12) * k}}).first->second;
}

std::optional<ToolSprites::Sprite> ToolSprites::pouring(const std::string& key, const std::string& symbol,
                                                        Point anchor) {
    if (const auto found = cache_.find(key); found != cache_.end()) return found->second;
    const auto picture = ToolSymbols::symbol(symbol, 22, ToolSymbols::Weight::semibold);
    if (!picture) return std::nullopt;
    // Scales by height, so the picture is 1.05 sprite sizes high whatever its width; spout()
    // repeats this factor and must match it.
    const double k = size * 1.05 / picture->height;
    const auto image = outlinedImage(*picture, k, false, 0);
    if (!image) return std::nullopt;
    const Shift hot{k * (anchor.x - 0.5) * picture->width, k * (anchor.y - 0.5) * picture->height};
    return cache_.emplace(key, Sprite{*image, hot}).first->second;
}

Shift ToolSprites::spout(ToolKind kind) const {
    const bool water = kind == ToolKind::water;
    const auto picture =
        ToolSymbols::symbol(water ? "drop.fill" : "bag.fill", 22, ToolSymbols::Weight::semibold);
    if (!picture) return {};
    const double k = size * 1.05 / picture->height;
    // Measured up from the anchor at 0.36 of the height, this reaches 0.95, just below the tip.
    // For size 100 that is 61.95 pixels.
    if (water) return {0, 0.59 * picture->height * k};
    // From the anchor (0.5, 0.42) this lands at (0.25, 0.86) of the bag, near the left end of its
    // neck. Kinds other than water get this offset too.
    return {-0.25 * picture->width * k, 0.44 * picture->height * k};
}

const std::vector<QImage>& ToolSprites::ring() {
    if (ringCache_) return *ringCache_;
    const double d = size * 1.1;
    // Half as much again as the disc, to leave room for the shadow: d = 100 gives a 150-pixel
    // image with 25 pixels free on each side.
    const int side = static_cast<int>(std::ceil(1.5 * d));
    struct Entry {
        std::optional<ToolPicture> picture;
        bool symbol;
    };
    const auto regular = [](const char* name) {
        return Entry{ToolSymbols::symbol(name, 22, ToolSymbols::Weight::regular), true};
    };
    const Entry entries[] = {regular("hand.raised"),
                             regular("drop"),
                             regular("bag"),
                             regular("scissors"),
                             {ToolIcons::axePicture(), false},
                             {ToolIcons::shovelPicture(), false}};
    std::vector<QImage> pictures;
    for (const Entry& entry : entries) {
        if (!entry.picture || side < 1) continue;
        auto ctx = sRGBContext(side, side, false);
        if (!ctx) continue;
        // A symbol is scaled so that 22 units cover half the disc, an icon so that its 24-unit box
        // covers two thirds: 50 and about 66.7 pixels for d = 100.
        const double k = entry.symbol ? d * 0.5 / 22 : d * (2.0 / 3.0) / 24;
        const double w = entry.picture->width * k, h = entry.picture->height * k;
        const auto tint = tinted(*entry.picture, QColor::fromRgbF(0.12f, 0.12f, 0.12f), w, h);
        if (!tint) continue;
        const double c = side / 2.0;
        ctx->save();
        ctx->setShadow(Shadow{
            .offset = QPointF(0, -0.03 * d), .blur = 0.1 * d, .color = QColor::fromRgbF(0, 0, 0, 0.3f)});
        ctx->setFillColor(QColor::fromRgbF(1, 1, 1, 0.92f));
        ctx->fillEllipse(QRectF(c - d / 2, c - d / 2, d, d));
        // Drops the shadow again, so that only the disc casts one and not the picture on it.
        ctx->restore();
        ctx->setHighQualityImages(true);
        ctx->drawImage(QRectF(c - w / 2, c - h / 2, w, h), *tint);
        pictures.push_back(ctx->makeImage());
    }
    // Stored even if some or all discs are missing, so they are attempted only once per object.
    // The returned reference stays valid as long as this object lives.
    ringCache_ = std::move(pictures);
    return *ringCache_;
}

}  // namespace verdany
