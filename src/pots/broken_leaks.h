#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QPointF>

#include "core/point.h"
#include "pots/broken_round.h"
#include "pots/leak_route.h"
#include "pots/pot_kind.h"

namespace verdany {

// The broken shape and crack exits of one broken turning pot, built once and kept while water is
// poured on it, so that each frame of pouring asks only for its routes. Immutable; may be shared.
class BrokenLeaks {
public:
    BrokenLeaks(const PotKind& kind, int64_t seed);

    // Whether it was built for this kind id and seed.
    bool same(const PotKind& kind, int64_t seed) const { return kind.id == kind_.id && seed == seed_; }

    // Up to three routes of water poured at x = `from` into the pot standing on `base`, turned by `yaw`,
    // in the coordinates of `base` with y up: down the break that faces the viewer, over the broken
    // edge, and out of the base crack that faces the viewer. A route wholly behind the pot is hidden
    // for its whole length (the largest finite distance).
    LeakRoutes routes(Point base, double from, double yaw) const;

    const BrokenRound& shape() const { return b_; }
    // The last point of each base crack of the fully worn pot, left, right, back.
    const std::vector<QPointF>& exits() const { return exits_; }

private:
    double facing(double s, double yaw) const;
    double seen(double s, double yaw) const;
    double shiftAt(QPointF p, double yaw) const;

    PotKind kind_;
    int64_t seed_ = 0;
    BrokenRound b_;
    std::vector<QPointF> exits_;
};

}  // namespace verdany
