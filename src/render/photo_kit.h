#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "core/look.h"
#include "core/species.h"
#include "render/sprite.h"

namespace verdany {

// A species' pictures: leaf sprites, the bark picture with its shaded levels, flower sprites.
struct PhotoKit {
    std::vector<Sprite> leaves;
    double narrow = 1.0;             // width factor of the leaf pictures
    bool spray = false;              // the leaf pictures are whole needle sprays
    std::optional<QImage> bark;      // 256 x 256
    double barkSize = 0;             // points one repeat of the bark picture covers
    double barkTint = 0;             // how strongly the bark takes the bark colour, 0 to 1
    std::vector<QImage> barkShaded;  // darkest first; filled by the leaf cache
    std::vector<Sprite> flowers;     // serrate shape only

    friend bool operator==(const PhotoKit&, const PhotoKit&) = default;
};

// The kit of the look's leaf shape with the look's bark tint override and bark lift applied.
PhotoKit photoKit(const Look& look);

// A copy of `image` painted over with white at alpha `amount`; the image itself when no copy can be made.
QImage liftedBark(const QImage& image, double amount);

// The bark picture tinted with the hue of `tint` by `amount` and darkened in `levels` levels, darkest first.
std::vector<QImage> shadedBark(const QImage& image, const RGB& tint, double amount, int levels);

// The kits of all species, each built once on first request and kept for the process lifetime.
class LeafCache {
public:
    static LeafCache& shared();
    LeafCache() = default;
    LeafCache(const LeafCache&) = delete;
    LeafCache& operator=(const LeafCache&) = delete;

    PhotoKit kit(const Species& species);

private:
    std::map<std::string, PhotoKit> kits_;  // by species id, under artLock
};

}  // namespace verdany
