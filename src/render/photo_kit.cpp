/*
 * Gathers the pictures a plant is drawn with: leaves, flowers and bark, read from files or drawn
 * by code depending on the leaf shape. shapeKit chooses the set, photoKit applies the look's own
 * tint and lift, and LeafCache adds the shaded bark levels and keeps the finished kit under the
 * species id. A bark picture that cannot be loaded leaves the kit without one, and the later bark
 * steps are then skipped.
 */
#include "render/photo_kit.h"

#include <algorithm>

#include "render/colors.h"
#include "render/looks.h"
#include "render/procedural_leaves.h"
#include "render/prunus_pictures.h"
#include "render/srgb_context.h"
#include "render/texture_files.h"

namespace verdany {

namespace {

constexpr int kBarkSide = 256;
constexpr int kShadeLevels = 4;

std::optional<QImage> barkPicture(const std::string& name) {
    const std::optional<QImage> photo = loadCG(textureDir() + "/" + name + "_1K-JPG_Color.jpg");
    if (!photo) return std::nullopt;
    return decoded(*photo, kBarkSide);
}

std::vector<Sprite> fileSprites(const std::vector<std::string>& names) {
    // A name that does not load is left out, so the list can be shorter than the names and later
    // sprites move up.
    std::vector<Sprite> out;
    for (const std::string& name : names)
        if (std::optional<Sprite> s = loadSprite(name)) out.push_back(std::move(*s));
    return out;
}

PhotoKit shapeKit(const Look& look) {
    PhotoKit kit;
    switch (look.shape) {
        case LeafShape::ovate:
            kit.leaves = fileSprites({"LeafSet001_0", "LeafSet001_1", "LeafSet001_2", "LeafSet001_3",
                                      "LeafSet001_4", "LeafSet001_5"});
            kit.bark = barkPicture("Bark004");
            kit.barkSize = 26;
            kit.barkTint = 0.35;
            break;
        case LeafShape::needles:
            kit.leaves = firSprays();
            kit.spray = true;
            kit.bark = barkPicture("Bark014");
            kit.barkSize = 26;
            kit.barkTint = 0.3;
            break;
        case LeafShape::elliptic:
            kit.leaves = fileSprites({"LeafSet022_1", "LeafSet022_2", "LeafSet022_3", "LeafSet022_5"});
            kit.bark = barkPicture("Bark005");
            kit.barkSize = 30;
            kit.barkTint = 0.6;
            break;
        case LeafShape::palmate:
            kit.leaves = ivyLeaves();
            kit.bark = barkPicture("Bark005");
            kit.barkSize = 30;
            kit.barkTint = 0.5;
            break;
        case LeafShape::serrate:
            kit.leaves = prunusLeaves(PrunusLeafStyle::serrate);
            kit.flowers = PrunusFlower3D::sprites();
            kit.bark = barkPicture("Bark004");
            kit.barkSize = 26;
            kit.barkTint = 0.35;
            break;
        case LeafShape::strap:
            kit.leaves = yuccaLeaves();
            kit.bark = barkPicture("Bark014");
            kit.barkSize = 22;
            kit.barkTint = 0.45;
            break;
    }
    return kit;
}

}  // namespace

QImage liftedBark(const QImage& image, double amount) {
    auto ctx = sRGBContext(image.width(), image.height(), true);
    if (!ctx) return image;
    ctx->drawImage(QRectF(0, 0, image.width(), image.height()), image);
    // Translucent white over the opaque picture moves each channel towards 1 by that share: 0.5
    // lifted by 0.2 becomes 0.6. If a context or the image fails, the picture comes back unlifted.
    ctx->setFillColor(cgColor({1, 1, 1}, std::clamp(amount, 0.0, 1.0)));
    ctx->fillAll();
    QImage out = ctx->makeImage();
    return out.isNull() ? image : out;
}

std::vector<QImage> shadedBark(const QImage& image, const RGB& tint, double amount, int levels) {
    std::vector<QImage> out;
    const int side = image.width();
    for (int i = 0; i < levels; ++i) {
        auto ctx = sRGBContext(side, side, true);
        if (!ctx) continue;
        ctx->drawImage(QRectF(0, 0, side, side), image);
        // This mode takes hue and saturation from the tint and keeps the picture's lightness, so
        // the grain survives. Normal mode must be back before the black wash, which would
        // otherwise drain the colour instead of darkening.
        ctx->setBlendMode(BlendMode::color);
        ctx->setFillColor(cgColor(tint, amount));
        ctx->fillAll();
        ctx->setBlendMode(BlendMode::normal);
        // Four levels give 0, 1/3, 2/3 and 1; a single level uses 0, which avoids dividing by
        // zero.
        const double t = levels > 1 ? static_cast<double>(i) / (levels - 1) : 0.0;
        ctx->setFillColor(cgColor({0, 0, 0}, (1 - shadeFactor(t + 0.45)) * 0.6));
        ctx->fillAll();
        QImage level = ctx->makeImage();
        if (!level.isNull()) out.push_back(std::move(level));
    }
    return out;
}

PhotoKit photoKit(const Look& look) {
    PhotoKit kit = shapeKit(look);
    if (look.barkTintOverride) kit.barkTint = *look.barkTintOverride;
    // The lift comes before the shading in LeafCache::kit, so the shaded levels are made from the
    // lifted bark.
    if (look.barkLift > 0 && kit.bark) kit.bark = liftedBark(*kit.bark, look.barkLift);
    return kit;
}

LeafCache& LeafCache::shared() {
    static LeafCache cache;
    return cache;
}

PhotoKit LeafCache::kit(const Species& species) {
    // Held while the kit is made, so threads asking for the same species wait and it is built
    // once. GpuShared takes its texture lock before this one, so nothing done under this lock may
    // ask for that one.
    std::lock_guard guard(artLock());
    // Only the id is compared: a species whose look changes under the same id still gets the first
    // kit.
    if (auto it = kits_.find(species.id); it != kits_.end()) return it->second;
    const Look look = lookOf(species);
    PhotoKit kit = photoKit(look);
    if (kit.bark) kit.barkShaded = shadedBark(*kit.bark, look.barkOld, kit.barkTint, kShadeLevels);
    kits_[species.id] = kit;
    return kit;
}

}  // namespace verdany
