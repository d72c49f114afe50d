#pragma once

#include <cstdint>

#include "core/growth_model.h"
#include "core/species.h"

namespace verdany::bench {

// One cycle of growth by hand with the model's own shoot geometry, until the model holds `target` nodes:
// each tip grows two internodes and a lateral bud sprouts on a third of the nodes.
inline void growCycleByHand(GrowthModel& m, int64_t target) {
    ++m.cycle;
    const int64_t count = std::ssize(m.nodes);
    for (int64_t i = 0; i < count && std::ssize(m.nodes) < target; ++i) {
        Node& n = m.nodes[static_cast<size_t>(i)];
        if (n.tip) {
            Bud tip = *n.tip;
            n.tip.reset();
            tip.vigor = 2;
            m.grow(i, tip, false, false);
        }
        Node& again = m.nodes[static_cast<size_t>(i)];
        if (!again.buds.empty() && stableHash01(again.id, m.cycle) < 0.33) {
            Bud bud = again.buds.back();
            again.buds.pop_back();
            bud.vigor = 2;
            m.grow(i, bud, true, false);
        }
    }
}

// A broadleaf grown by hand until it holds about `target` nodes.
inline GrowthModel grownModel(int64_t target, Point base) {
    GrowthModel m(Species::latifoglia(), base, 42, 1.0);
    while (std::ssize(m.nodes) < target) growCycleByHand(m, target);
    return m;
}

}  // namespace verdany::bench
