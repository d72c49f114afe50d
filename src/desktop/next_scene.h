#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/growth_model.h"
#include "desktop/passage.h"
#include "desktop/shown_model.h"
#include "render/draw_state.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/scene_data.h"

namespace verdany {

struct PlantGrowth;

// What a plant's next scene brings: the scene, the model it shows and, for a solid species, its mesh,
// whose `past` has moved into the plant's `drawn3`.
struct NextScene {
    SceneData scene;
    ShownModel view;
    std::shared_ptr<const Plant3DMesh> mesh;
    // The mesh uploaded on the thread that made the scene, by its caller; nullptr when it is not.
    std::shared_ptr<const Plant3DRenderer::MeshBuffers> meshBuffers;
};

// Whether a solid plant's next scene brings its mesh. The mesh is most of such a scene's cost, and only
// plants drawn in 3D show it.
enum class SolidMesh { made, none };

// A change applied to the state an animation starts from (a cut piece taken away, a move).
using SceneRemap = std::function<std::shared_ptr<const DrawState>(const std::shared_ptr<const DrawState>&)>;

// The plant's next scene from its growing model and light field, animated from where `passage` says
// (cycle and morph: the end of the last animation; keep and none: its start; reset: nothing), with
// `remap` applied to that start state and, with `resize`, the scene's bounds grown over it; a solid
// plant's mesh is cut as finely as `detail` says, its leaves darkened in depth by `depthShade`. Updates
// the flat and solid draw states in `growth`. Without a mesh the solid draw states are dropped: a mesh
// made later from a stale past would animate from cycles ago, and one made from none stands still until
// its next cycle. A cycle hours long gives up its end states (`givesUpEnds`), which the next scene makes
// again first. Work queue.
NextScene nextScene(PlantGrowth& growth, std::optional<Passage> passage, const SceneRemap& remap, bool resize,
                    const MeshDetail& detail = {}, double depthShade = DrawStateTunables{}.depthShade,
                    SolidMesh solidMesh = SolidMesh::made);

// Whether a scene on `passage` gives up its end states for what they were made of (`PlantGrowth::ends`):
// when cycles come so far apart that making them again for the next cycle costs nothing to speak of,
// while a big plant's states hold tens of megabytes for hours.
bool givesUpEnds(const Passage& passage);

// Passages of at least this many seconds give up their end states.
inline constexpr double kEndsGivenUpFrom = 600;

// The end states of `growth`, and its start states where they were given up with them, made again from
// what they were made of, unless they are there. Every reader of the states calls it first. Work queue.
void restoreEnds(PlantGrowth& growth);

// The flat end state of `growth`, made afresh for the caller alone when it was given up, which leaves it
// given up. Work queue.
std::shared_ptr<const DrawState> endDrawState(const PlantGrowth& growth);

// The plant's passage has ended and shows its end for good: from now on the passage starts where it
// ends, so its start states, flat and solid, are given up for the end's, which they share. A later scene
// that keeps the passage then starts from the end the plant shows, and nothing is built again. Work
// queue.
void settlePassage(PlantGrowth& growth);

}  // namespace verdany
