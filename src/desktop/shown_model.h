#pragma once

#include <optional>

#include "core/growth_model.h"

namespace verdany {

// The model a plant's installed scene shows, as the main thread reads it. A solid plant's scene is drawn
// from its model turned to its side with its widths capped (`drawnModel`), which shares none of its
// internodes with the growing model: a big plant's run to twenty megabytes, which only gardening and
// falling petals read. So the model the scene was made of is kept, whose internodes the growing model
// and the history share until the next cycle changes them, and the drawn model is made of it when first
// asked for and kept until the next scene. Main thread.
class ShownModel {
public:
    // A scene made of `made`, which draws `drawnModel(made)`.
    explicit ShownModel(GrowthModel made);
    // A scene that draws `drawn` as it is: a plant's before its first scene, and the tests'.
    static ShownModel asDrawn(GrowthModel drawn);

    // The model the scene was made of. Every member but the internodes is the drawn model's.
    const GrowthModel& made() const { return made_; }
    // The model as the scene draws it, made on the first call.
    const GrowthModel& drawn() const;

private:
    GrowthModel made_;
    mutable std::optional<GrowthModel> drawn_;
};

}  // namespace verdany
