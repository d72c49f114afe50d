/*
 * Keeps one pot and its last image, and decides for each request whether to rebuild, redraw or
 * hand back what it has.
 */
#include "pots/round_pot_cache.h"

namespace verdany {
namespace {

// Whether a pot built for `built` draws `wanted`, the trunk aside.
bool sameBuild(const RoundPot& pot, const PotKind& kind, const PotPicture& wanted, double scale) {
    // An input that affects the layers must be compared here, or a stale pot is drawn.
    const PotPicture& built = pot.picture();
    return pot.kind().id == kind.id && built.stage == wanted.stage && built.seed == wanted.seed &&
           pot.scale() == scale && built.broken == wanted.broken && built.bare == wanted.bare &&
           built.ballInside == wanted.ballInside;
}

}  // namespace

std::optional<QImage> RoundPotCache::image(const PotKind& kind, const PotPicture& picture, double scale,
                                           double yaw) {
    if (!pot_ || !sameBuild(*pot_, kind, picture, scale)) {
        pot_ = std::make_unique<RoundPot>(kind, picture, scale);
    } else if (pot_->picture().trunk != picture.trunk) {
        // Falls through to the redraw, as the kept image shows the old trunk.
        pot_->setTrunk(picture.trunk);
    } else if (lastYaw_ == yaw && lastImage_) {
        return lastImage_;
    }
    lastYaw_ = yaw;
    lastImage_ = pot_->image(yaw);
    return lastImage_;
}

}  // namespace verdany
