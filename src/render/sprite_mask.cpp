/*
 * Splits a drawing with transparency into a grey mask and an opaque picture, which together make
 * up a sprite.
 */
#include "render/sprite_mask.h"

#include "platform/grey_mask.h"
#include "render/colors.h"
#include "render/srgb_context.h"

namespace verdany {

QImage spriteMask(const QImage& image) {
    return alphaMask(image);
}

Sprite finishSprite(BitmapContext& drawing, const RGB& ground, Point base, Point tip) {
    const QImage d = drawing.makeImage();
    Sprite sprite;
    sprite.mask = spriteMask(d);
    auto picture = sRGBContext(d.width(), d.height(), true);
    // Without a context `img` stays null, while mask and points are still set. The ground goes
    // down first so that soft edges blend into it.
    if (picture) {
        picture->setFillColor(cgColor(ground));
        picture->fillAll();
        picture->drawImage(QRectF(0, 0, d.width(), d.height()), d);
        sprite.img = picture->makeImage();
    }
    sprite.base = base;
    sprite.tip = tip;
    return sprite;
}

}  // namespace verdany
