#pragma once

#include <optional>

#include "core/light_field.h"
#include "core/point.h"

namespace verdany {

class GrowthModel;

// The light every state of a film is shaded in: the sun high above the plant, no icons. The field is
// made for the first state shaded, at that plant's scale on the composed desktop `screen`, and kept;
// each state then sets it anew, so that a state's shade never depends on the one shaded before.
void shadeFilmState(std::optional<LightField>& light, const Size& screen, GrowthModel& model);

// The field alone, as `shadeFilmState` makes it for `first`, for a second owner of the same light.
LightField filmLight(const Size& screen, const GrowthModel& first);

}  // namespace verdany
