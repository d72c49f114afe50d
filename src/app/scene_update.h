#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/passage.h"
#include "core/growth_model.h"
#include "render/scene_data.h"

namespace verdany {

class Plant;
class Plant3DMesh;
struct DrawState;

// What a plant's next scene brings: the scene, the model as drawn and, for a solid species, its mesh.
struct NextScene {
    SceneData scene;
    GrowthModel view;
    std::shared_ptr<const Plant3DMesh> mesh;
};

// The plant's next scene from its current model and light field, animated from where `passage` says
// (cycle and morph: the end of the last animation; keep and none: its start; reset: nothing), with
// `remap` applied to that start state and, with `resize`, the scene's bounds grown over it. Updates the
// plant's flat and solid draw states. Work queue.
NextScene nextScene(Plant& plant, std::optional<Passage> passage,
                    const std::function<std::shared_ptr<const DrawState>(const std::shared_ptr<const DrawState>&)>&
                        remap,
                    bool resize);

}  // namespace verdany
