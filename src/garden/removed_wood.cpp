/*
 * Builds a remap that applies the cuts in list order, each to the previous result. The list is
 * read when the remap runs, and a null state stays null.
 */
#include "garden/removed_wood.h"

#include "render/draw_state.h"

namespace verdany {

SceneRemap withoutRemovedWood(std::shared_ptr<const RemovedWood> removed) {
    return [removed = std::move(removed)](const std::shared_ptr<const DrawState>& state) {
        std::shared_ptr<const DrawState> out = state;
        for (const auto& [id, gone] : *removed) {
            if (out) out = out->without(gone, id);
        }
        return out;
    };
}

}  // namespace verdany
