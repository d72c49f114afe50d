#include "desktop/next_scene.h"

#include "desktop/plant_growth.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/plant3d_mesh.h"
#include "render/scene_builder.h"

namespace verdany {

NextScene nextScene(PlantGrowth& growth, std::optional<Passage> passage, const SceneRemap& remap, bool resize,
                    const MeshDetail& detail, double depthShade, SolidMesh solidMesh) {
    const GrowthModel& model = growth.model;
    GrowthModel view = drawnModel(model);
    std::shared_ptr<const DrawState> next =
        makeDrawState(view, growth.light, {.depthShade = depthShade, .screen = detail.screen});

    const Passage::Kind kind = passage ? passage->kind : Passage::Kind::keep;
    std::shared_ptr<const DrawState> old;
    const Plant3DPast* old3 = nullptr;
    switch (kind) {
        case Passage::Kind::cycle:
        case Passage::Kind::morph:
            old = growth.drawn;
            old3 = growth.drawn3.get();
            break;
        case Passage::Kind::keep:
            old = growth.prevDrawn;
            old3 = growth.prevDrawn3.get();
            break;
        case Passage::Kind::reset:
            break;
    }
    if (old && remap) old = remap(old);

    NextScene result{buildScene(old.get(), *next), std::move(view), nullptr};
    if (resize && old) result.scene.bounds = result.scene.bounds.united(old->bounds);

    if (model.solid() && solidMesh == SolidMesh::made) {
        auto mesh = std::make_shared<Plant3DMesh>(model, &growth.light, old3, false, detail);
        // The past moves into the plant's state, and the mesh goes on without it: nothing that draws
        // the mesh reads it.
        auto past = std::make_shared<const Plant3DPast>(std::move(mesh->past));
        mesh->past = {};
        switch (kind) {
            case Passage::Kind::cycle:
            case Passage::Kind::morph:
                growth.prevDrawn3 = std::move(growth.drawn3);
                break;
            case Passage::Kind::keep:
                break;
            case Passage::Kind::reset:
                growth.prevDrawn3 = past;
                break;
        }
        growth.drawn3 = std::move(past);
        result.scene.maxMove = std::max(result.scene.maxMove, mesh->maxMove);
        result.mesh = std::move(mesh);
    } else {
        growth.drawn3.reset();
        growth.prevDrawn3.reset();
    }
    growth.prevDrawn = kind == Passage::Kind::reset ? next : old;
    growth.drawn = std::move(next);
    return result;
}

void settlePassage(PlantGrowth& growth) {
    growth.prevDrawn = growth.drawn;
    growth.prevDrawn3 = growth.drawn3;
}

}  // namespace verdany
