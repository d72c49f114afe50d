#pragma once

#include "render/draw_state.h"
#include "render/scene_data.h"

namespace verdany {

// Tiles per side of the change grid. A plant window is far smaller; wood beyond it is off every view and
// is marked in the last row or column, so a model far off screen keeps every per-tile loop bounded.
inline constexpr int64_t maxTiles = 2048;

// The animated scene from the draw state of the previous cycle (none for a plant's first scene) to `next`:
// parts present in both move and change, newborn ones grow out of the part that already existed, vanished
// ones fade where they were. The changes are marked.
SceneData buildScene(const DrawState* old, const DrawState& next);

// Fills the timing flags of every instance of `scene.wood` and `scene.leaves`, the still and moving
// leaves, and the tiles where wood changes or moves with the wood and still leaves that touch them.
void markChanges(SceneData& scene);

}  // namespace verdany
