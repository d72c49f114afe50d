#pragma once

#include <cstdint>
#include <vector>

#include "core/growth_model.h"
#include "core/light_field.h"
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

// One cycle's change as a growth step makes it to a hand-grown model: counters, the generator, every
// internode thickening, the buds' light and a few new internodes.
inline void nextCycle(GrowthModel& m) {
    ++m.cycle;
    m.days += 2;
    m.rng.next();
    for (Node& n : m.nodes) {
        n.width *= 1.004;
        if (n.tip) n.tip->light = stableHash01(n.id, m.cycle);
    }
    const int64_t count = std::ssize(m.nodes);
    for (int64_t i = count - 1, grown = 0; i >= 0 && grown < 8; --i) {
        Node& n = m.nodes[static_cast<size_t>(i)];
        if (!n.tip) continue;
        Bud tip = *n.tip;
        n.tip.reset();
        tip.vigor = 2;
        m.grow(i, tip, false, false);
        ++grown;
    }
}

// The solid broadleaf grown day by day for a thousand days under automatic care in open light, as a plant
// grows on the desktop, followed by `count` - 1 further days: a real plant and its real daily changes.
// Growing takes seconds, so the days are grown once per program and kept.
inline const std::vector<GrowthModel>& broadleafDays(size_t count) {
    static std::vector<GrowthModel> days;
    if (days.size() >= count) return days;
    days.clear();
    GrowthModel m(Species::latifogliaB(), Point{600, 40}, 2024, 1);
    m.care.automatic = true;
    LightField light(Size{1200, 900}, 8);
    for (int64_t day = 1; day <= 1000; ++day) m.step(light);
    while (days.size() < count) {
        days.push_back(GrowthModel::copying(m));
        m.step(light);
    }
    return days;
}

// `count` successive states of a model of about `nodes` hand-grown internodes, a cycle apart, or the
// first `count` days of the real broadleaf when `nodes` is 0.
inline std::vector<GrowthModel> successiveStates(int64_t nodes, size_t count) {
    std::vector<GrowthModel> states;
    if (nodes == 0) {
        for (const GrowthModel& m : broadleafDays(count)) {
            if (states.size() == count) break;
            states.push_back(GrowthModel::copying(m));
        }
        return states;
    }
    GrowthModel m = grownModel(nodes, Point{400, 60});
    while (states.size() < count) {
        states.push_back(GrowthModel::copying(m));
        nextCycle(m);
    }
    return states;
}

// The benchmark argument that stands for the real broadleaf.
inline constexpr int64_t realBroadleaf = 0;

}  // namespace verdany::bench
