#pragma once

#include <optional>

#include <QImage>

#include "pots/pot_image.h"
#include "pots/pot_kind.h"
#include "pots/round_pot_cache.h"

namespace verdany {

// The pot picture of a film's frame at `scale` pixels per point: with a `yaw`, for a solid plant, the
// round pot turned with the plant, as the desktop draws it; without, the flat pot. A film keeps one
// `cache` for its frames, so that the round pot is built once and redrawn only as it turns.
std::optional<QImage> filmPotImage(const PotKind& kind, const PotPicture& picture, double scale,
                                   std::optional<double> yaw, RoundPotCache* cache = nullptr);

}  // namespace verdany
