#include "pots/pot_wear_layers.h"

#include <cmath>
#include <utility>

#include "pots/pot_image.h"

namespace verdany {

PotWearLayers::PotWearLayers(std::function<void()> changed) : changed_(std::move(changed)) {}

double PotWearLayers::quantisedTrunk(double trunk) {
    return std::round(2 * trunk) / 2;
}

bool PotWearLayers::update(const PotKind& kind, Point base, const WearUpdate& inputs) {
    const Rect area = potArea(kind, base);
    const Rect frame{area.x + inputs.shift.x, area.y + inputs.shift.y, area.width, area.height};
    const bool moved = frame != frame_;
    frame_ = frame;

    if (inputs.yaw) return updateTurned(kind, inputs, moved);
    round_.reset();
    const Key key{kind.id,      inputs.stage,  quantisedTrunk(inputs.trunk),
                  inputs.scale, inputs.broken, inputs.bare};
    if (last_ == key) {
        if (moved && changed_) changed_();
        return false;
    }
    last_ = key;
    // A broken pot always keeps its root ball and the roots on the ground of a fully worn pot.
    const std::optional<QImage> image = potImage(kind,
                                                 {.stage = key.stage,
                                                  .trunk = key.trunk,
                                                  .seed = inputs.seed,
                                                  .broken = key.broken,
                                                  .bare = key.bare,
                                                  .ballInside = true},
                                                 inputs.scale);
    contents_ = image.value_or(QImage());
    if (changed_) changed_();
    return true;
}

bool PotWearLayers::updateTurned(const PotKind& kind, const WearUpdate& inputs, bool moved) {
    // Switching between flat and turned always draws once.
    last_.reset();
    if (!round_) round_ = std::make_unique<RoundPotCache>();
    const std::optional<QImage> image = round_->image(kind,
                                                      {.stage = inputs.stage,
                                                       .trunk = quantisedTrunk(inputs.trunk),
                                                       .seed = inputs.seed,
                                                       .broken = inputs.broken,
                                                       .bare = inputs.bare,
                                                       .ballInside = true},
                                                      inputs.scale, *inputs.yaw);
    const QImage shown = image.value_or(QImage());
    // The same image object keeps the contents as they are; the host need not repaint.
    const bool redrawn = shown.isNull() != contents_.isNull() || shown.cacheKey() != contents_.cacheKey();
    if (redrawn) contents_ = shown;
    if ((redrawn || moved) && changed_) changed_();
    return redrawn;
}

}  // namespace verdany
