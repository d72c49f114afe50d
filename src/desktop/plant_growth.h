#pragma once

#include <memory>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "render/plant3d_records.h"

namespace verdany {

struct DrawState;

// What the work queue owns of a plant while it lives: the model that grows, its light field, and the
// end and the start state of the current animation, flat and solid. Touched only by jobs on the work
// queue; the main thread sees its results through the scene and the view model it is handed. The states
// are shared, not copied, where the end and the start are the same one: a big plant's run to many
// megabytes each.
struct PlantGrowth {
    GrowthModel model;
    LightField light;
    std::shared_ptr<const DrawState> drawn;
    std::shared_ptr<const DrawState> prevDrawn;
    std::shared_ptr<const Plant3DPast> drawn3;
    std::shared_ptr<const Plant3DPast> prevDrawn3;
};

}  // namespace verdany
