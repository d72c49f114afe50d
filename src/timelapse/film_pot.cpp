#include "timelapse/film_pot.h"

namespace verdany {

std::optional<QImage> filmPotImage(const PotKind& kind, const PotPicture& picture, double scale,
                                   std::optional<double> /*yaw*/) {
    return potImage(kind, picture, scale);
}

}  // namespace verdany
