#include "desktop/empty_pot_picture.h"

#include "pots/pot_image.h"

namespace verdany {

std::optional<QImage> emptyPotPicture(const PotKind& kind, double scale) {
    // A pot on its own wears nothing and takes the seed of no plant.
    return potImage(kind, {.stage = 0, .trunk = 0, .seed = 1}, scale);
}

}  // namespace verdany
