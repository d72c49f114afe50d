#pragma once

#include <memory>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "render/draw_state.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_records.h"

namespace verdany {

// What the end states of a plant's scene were made of: the model and its light as they stood then, and
// how they were drawn. A state depends on these alone, so it is made again from them exactly as it was.
struct EndSources {
    GrowthModel model;
    LightField light;
    DrawStateTunables tunables;
    MeshDetail detail;
    bool solid = false;  // the scene had a mesh, and so a solid end state
};

// What the work queue owns of a plant while it lives: the model that grows, its light field, and the
// end and the start state of the current animation, flat and solid. Touched only by jobs on the work
// queue; the main thread sees its results through the scene and the view model it is handed. The states
// are shared, not copied, where the end and the start are the same one: a big plant's run to many
// megabytes each. While cycles come hours apart the end states are given up for what they were made
// of (`ends`), and made again when they are next read (`restoreEnds`).
struct PlantGrowth {
    GrowthModel model;
    LightField light;
    std::shared_ptr<const DrawState> drawn;
    std::shared_ptr<const DrawState> prevDrawn;
    std::shared_ptr<const Plant3DPast> drawn3;
    std::shared_ptr<const Plant3DPast> prevDrawn3;
    // Set while the end states are given up; with `startIsEnd` the start states, which are the same
    // once the passage has settled, are given up with them.
    std::shared_ptr<const EndSources> ends;
    bool startIsEnd = false;
};

}  // namespace verdany
