#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

#include "core/growth_model.h"
#include "core/species.h"

namespace verdany {

// Lets GoogleTest show vectors and points as numbers.
inline void PrintTo(const Vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

}  // namespace verdany

namespace verdany::test {

// A bud-habit species whose shadow and shoot numbers are round, for sums that can be checked by hand.
inline Species plainSpecies(bool solid) {
    Species s = Species::latifoglia();
    s.solid = solid;
    s.shadowA = 1;
    s.shadowB = 2;
    s.shadowDepth = 1;
    s.outerLeaves.reset();
    s.crowdShed.reset();
    return s;
}

// A model at `base` without any node, so that a test lays out exactly the nodes it checks.
inline GrowthModel emptyModel(const Species& species, Point base = {100, 20}, uint64_t seed = 7) {
    GrowthModel m(species, base, seed, 1.0);
    m.nodes.clear();
    m.nextID = 0;
    return m;
}

// Appends a node from `start` to `pos` below node `parent` (as its axis child, or as a lateral),
// leafy until `leafUntil`; returns its index.
inline int64_t addNode(GrowthModel& m, std::optional<int64_t> parent, Point start, Point pos, bool lateral,
                       int64_t leafUntil = 100, std::optional<double> z0 = {}, std::optional<double> z = {}) {
    Node n;
    n.id = m.nextID++;
    n.parent = parent;
    n.start = start;
    n.pos = pos;
    n.leafUntil = leafUntil;
    n.width = 1;
    n.z0 = z0;
    n.z = z;
    const auto index = static_cast<int64_t>(m.nodes.size());
    if (parent) {
        Node& p = m.nodes[static_cast<size_t>(*parent)];
        n.order = lateral ? p.order + 1 : p.order;
        n.axisIndex = lateral ? 0 : p.axisIndex + 1;
        if (lateral)
            p.laterals.push_back(index);
        else
            p.axisChild = index;
    }
    m.nodes.push_back(n);
    return index;
}

// Grows a model with its own shoot geometry until it holds at least `target` nodes: every cycle each
// node's tip grows two internodes and each lateral bud grows one in three cycles.
inline void growTree(GrowthModel& m, int64_t target) {
    while (std::ssize(m.nodes) < target) {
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
}

}  // namespace verdany::test
