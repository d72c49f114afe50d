/*
 * Holds a scene's model in two forms, the second filled either at construction or by its first
 * reader.
 */
#include "desktop/shown_model.h"

#include <utility>

#include "render/drawn_model.h"

namespace verdany {

ShownModel::ShownModel(GrowthModel made) : made_(std::move(made)) {}

ShownModel ShownModel::asDrawn(GrowthModel drawn) {
    // Copied before the move below, which empties `drawn`; as `drawn_` is then set, `drawn()` has
    // nothing left to make.
    ShownModel shown(GrowthModel::copying(drawn));
    shown.drawn_ = std::move(drawn);
    return shown;
}

const GrowthModel& ShownModel::drawn() const {
    if (!drawn_) drawn_ = drawnModel(made_);
    return *drawn_;
}

}  // namespace verdany
