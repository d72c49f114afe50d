#include "desktop/next_scene.h"

#include "desktop/plant_growth.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/plant3d_mesh.h"
#include "render/scene_builder.h"

namespace verdany {

NextScene nextScene(PlantGrowth& growth, std::optional<Passage> passage, const SceneRemap& remap, bool resize,
                    const MeshDetail& detail, double depthShade, SolidMesh solidMesh) {
    const Passage::Kind kind = passage ? passage->kind : Passage::Kind::keep;
    // A scene that starts afresh reads no earlier state: states given up are simply gone.
    if (kind == Passage::Kind::reset) {
        growth.ends.reset();
        growth.startIsEnd = false;
    }
    restoreEnds(growth);
    const GrowthModel& model = growth.model;
    GrowthModel view = drawnModel(model);
    const DrawStateTunables tunables{.depthShade = depthShade, .screen = detail.screen};
    std::shared_ptr<const DrawState> next = makeDrawState(view, growth.light, tunables);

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

    // The main thread draws the model again from the one it was drawn from, should it need it: that one
    // shares its internodes with the growing model, the drawn one of a solid plant none.
    NextScene result{buildScene(old.get(), *next), ShownModel(GrowthModel::copying(model)), nullptr};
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
    if (passage && givesUpEnds(*passage)) {
        growth.ends = std::make_shared<const EndSources>(EndSources{.model = GrowthModel::copying(model),
                                                                    .light = growth.light,
                                                                    .tunables = tunables,
                                                                    .detail = detail,
                                                                    .solid = growth.drawn3 != nullptr});
        growth.drawn.reset();
        growth.drawn3.reset();
    }
    return result;
}

bool givesUpEnds(const Passage& passage) {
    return passage.kind == Passage::Kind::cycle && passage.seconds >= kEndsGivenUpFrom;
}

void restoreEnds(PlantGrowth& growth) {
    if (!growth.ends) return;
    const EndSources& ends = *growth.ends;
    growth.drawn = makeDrawState(drawnModel(ends.model), ends.light, ends.tunables);
    if (ends.solid)
        growth.drawn3 = std::make_shared<const Plant3DPast>(
            Plant3DMesh::pastOf(ends.model, &ends.light, false, ends.detail));
    if (growth.startIsEnd) {
        growth.prevDrawn = growth.drawn;
        growth.prevDrawn3 = growth.drawn3;
    }
    growth.ends.reset();
    growth.startIsEnd = false;
}

std::shared_ptr<const DrawState> endDrawState(const PlantGrowth& growth) {
    if (!growth.ends) return growth.drawn;
    return makeDrawState(drawnModel(growth.ends->model), growth.ends->light, growth.ends->tunables);
}

void settlePassage(PlantGrowth& growth) {
    if (growth.ends) {
        // The start states give way to the end states, which are made again when next read.
        growth.prevDrawn.reset();
        growth.prevDrawn3.reset();
        growth.startIsEnd = true;
        return;
    }
    growth.prevDrawn = growth.drawn;
    growth.prevDrawn3 = growth.drawn3;
}

}  // namespace verdany
