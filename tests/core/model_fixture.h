#pragma once

#include <optional>

#include "core/growth_model.h"
#include "core/species.h"

namespace verdany::test {

// A model of `species` whose node list is emptied, to be built by hand with `addNode`.
inline GrowthModel emptyModel(const Species& species = Species::latifoglia(), Point base = {100, 50},
                              double scale = 1) {
    GrowthModel m(species, base, 42, scale);
    m.nodes.clear();
    m.nextID = 0;
    return m;
}

// Appends an internode from the end of `parent` (or from the base) to `pos`, as the parent's axis
// child or as a new side shoot, with a live terminal bud, two lateral buds and leaves; returns its index.
inline int64_t addNode(GrowthModel& m, std::optional<int64_t> parent, Point pos, bool lateral = false) {
    Node n;
    n.id = m.nextID++;
    n.parent = parent;
    n.pos = pos;
    n.width = 1;
    n.leafUntil = m.cycle + 100;
    n.tip = Bud{};
    n.buds = {Bud{}, Bud{}};
    const auto index = static_cast<int64_t>(m.nodes.size());
    if (parent) {
        Node& p = m.nodes[static_cast<size_t>(*parent)];
        n.start = p.pos;
        n.order = p.order + (lateral ? 1 : 0);
        n.axisIndex = lateral ? 0 : p.axisIndex + 1;
        if (lateral)
            p.laterals.push_back(index);
        else
            p.axisChild = index;
    } else {
        n.start = m.base;
    }
    m.nodes.push_back(n);
    return index;
}

// A trunk of `count` internodes of `step` points straight up from the base; returns the top's index.
inline int64_t addTrunk(GrowthModel& m, int64_t count, double step) {
    std::optional<int64_t> last;
    for (int64_t i = 0; i < count; ++i) {
        const Point from = last ? m.nodes[static_cast<size_t>(*last)].pos : m.base;
        last = addNode(m, last, {from.x, from.y + step});
    }
    return *last;
}

}  // namespace verdany::test
