/*
 * Keeps one pot picture and redraws it only when the key of its inputs differs from the last. Each
 * `update` first renews the frame, then either returns early or asks for a new image. The host's
 * callback runs after frame and picture are stored, so it can read both.
 */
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

    // The trunk enters rounded, so 6.9 and 7.2 both give 7 and share a picture; stage and scale
    // compare exactly.
    const Key key{kind.id,      inputs.stage,  quantisedTrunk(inputs.trunk),
                  inputs.scale, inputs.broken, inputs.bare};
    if (last_ == key) {
        if (moved && changed_) changed_();
        return false;
    }
    // Kept even when no picture comes back: the contents are then null, and the same inputs do not
    // try again.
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

}  // namespace verdany
