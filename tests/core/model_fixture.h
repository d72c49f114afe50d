#pragma once

#include <optional>

#include "core/growth_model.h"
#include "core/species.h"
#include "core/test_models.h"

namespace verdany::test {

// A model of `species` standing at (100, 50) without any node.
inline GrowthModel potted(const Species& species = Species::latifoglia()) {
    return emptyModel(species, {100, 50});
}

// Appends an internode from the end of `parent` (or from the base) to `pos`, as the parent's axis
// child or as a side shoot, leafy for 100 cycles with a terminal bud and two lateral buds.
inline int64_t addShoot(GrowthModel& m, std::optional<int64_t> parent, Point pos, bool lateral = false) {
    const Point start = parent ? m.nodes[static_cast<size_t>(*parent)].pos : m.base;
    const int64_t i = addNode(m, parent, start, pos, lateral, m.cycle + 100);
    Node& n = m.nodes[static_cast<size_t>(i)];
    n.tip = Bud{};
    n.buds = {Bud{}, Bud{}};
    return i;
}

// A trunk of `count` internodes of `step` points straight up from the base; returns the top's index.
inline int64_t addTrunk(GrowthModel& m, int64_t count, double step) {
    std::optional<int64_t> last;
    for (int64_t i = 0; i < count; ++i) {
        const Point from = last ? m.nodes[static_cast<size_t>(*last)].pos : m.base;
        last = addShoot(m, last, {from.x, from.y + step});
    }
    return *last;
}

}  // namespace verdany::test
