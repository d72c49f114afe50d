#pragma once

#include <memory>
#include <optional>

#include <QImage>

#include "pots/pot_image.h"
#include "pots/pot_kind.h"
#include "pots/round_pot.h"

namespace verdany {

// The last turning pot built and its last image, so that an unchanged request costs nothing: the pot
// is rebuilt only when an input other than the trunk changes, the image redrawn only when the yaw or
// the trunk changes, and otherwise the very same image (equal `cacheKey`) is returned. One user and one
// thread at a time; each user keeps its own.
class RoundPotCache {
public:
    std::optional<QImage> image(const PotKind& kind, const PotPicture& picture, double scale, double yaw);

    // The pot of the last request, if any.
    const RoundPot* pot() const { return pot_.get(); }

private:
    std::unique_ptr<RoundPot> pot_;
    std::optional<double> lastYaw_;
    std::optional<QImage> lastImage_;
};

}  // namespace verdany
