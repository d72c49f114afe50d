#pragma once

#include <optional>

#include <QImage>

#include "pots/pot_image.h"
#include "pots/pot_kind.h"

namespace verdany {

// The pot picture of a film's frame at `scale` pixels per point; `yaw`, for a solid plant, is the
// angle the pot is seen from as it turns with the plant.
// FIXME: draw the round pot at `yaw` once pots have round pictures; until then the flat pot stands in.
std::optional<QImage> filmPotImage(const PotKind& kind, const PotPicture& picture, double scale,
                                   std::optional<double> yaw);

}  // namespace verdany
