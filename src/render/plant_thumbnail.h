#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

#include "core/light_field.h"
#include "pots/pot_kind.h"

namespace verdany {

class GrowthModel;

class TreeRenderer;

// The pot a thumbnail shows: its kind, and the seed of its grain and wear, the plant's number, so that
// the thumbnail shows the pot the plant's window shows.
struct ThumbnailPot {
    PotKind kind;
    int64_t seed = 1;
};

// A square PNG picture of the plant, `px` by `px` pixels, fitted to the plant and the outline of `pot`
// with 8 points to spare. The pot is drawn as the plant window draws it, worn, broken or bare as the
// model's pot state says, and stands behind an ivy and in front of every other species. A solid species
// is drawn as a 3D mesh in a renderer of its own while `draw3D` is set, otherwise `renderer` draws it,
// left as it was. None when there is nothing to fit (no drawing, no pot), without a renderer, or when
// any picture or the encoding fails. Blocks until the GPU is done. With `screen`, the screen the plant
// stands on in points, what lies far outside it is built as little as will do (`ShownVolume`).
std::optional<QByteArray> plantThumbnailPNG(const GrowthModel& model, const LightField& light,
                                            const TreeRenderer* renderer,
                                            const std::optional<ThumbnailPot>& pot, int px,
                                            const std::optional<Rect>& screen = std::nullopt);

}  // namespace verdany
