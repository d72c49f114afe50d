#pragma once

#include <optional>

#include <QByteArray>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "pots/pot_kind.h"

namespace verdany {

class TreeRenderer;

// A square PNG picture of the plant, `px` by `px` pixels, fitted to the plant and the outline of `pot`
// with 8 points to spare: the pot stands behind an ivy and in front of every other species. A solid species
// is drawn as a 3D mesh in a renderer of its own while `draw3D` is set, otherwise `renderer` draws it,
// left as it was. None when there is nothing to fit (no drawing, no pot), without a renderer, or when
// any picture or the encoding fails. Blocks until the GPU is done.
std::optional<QByteArray> plantThumbnailPNG(const GrowthModel& model, const LightField& light,
                                            const TreeRenderer* renderer, const std::optional<PotKind>& pot,
                                            int px);

}  // namespace verdany
