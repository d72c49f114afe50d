/*
 * Chooses how a pot is drawn: the cache serves only turned pots, and potImage does the rest.
 */
#include "timelapse/film_pot.h"

namespace verdany {

std::optional<QImage> filmPotImage(const PotKind& kind, const PotPicture& picture, double scale,
                                   std::optional<double> yaw, RoundPotCache* cache) {
    if (yaw && cache) return cache->image(kind, picture, scale, *yaw);
    return potImage(kind, picture, scale, yaw);
}

}  // namespace verdany
