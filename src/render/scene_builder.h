#pragma once

#include "render/draw_state.h"
#include "render/scene_data.h"

namespace verdany {

// The animated scene from the draw state of the previous cycle (none for a plant's first scene) to `next`:
// parts present in both move and change, newborn ones grow out of the part that already existed, vanished
// ones fade where they were. The changes are marked.
SceneData buildScene(const DrawState* old, const DrawState& next);

// Fills the timing flags of every instance of `scene.wood` and `scene.leaves`: 1 for an instance that
// moves more than `fastMove`, 0 for the others.
void markChanges(SceneData& scene);

}  // namespace verdany
