#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/cycle_stats.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/rect.h"
#include "core/species.h"
#include "core/supports.h"

namespace verdany::test {

// An ivy planted at `base` that lives in `area` among `icons`.
inline GrowthModel ivyAt(Point base, Rect area, std::vector<Rect> icons = {}, uint64_t seed = 11) {
    GrowthModel m(Species::edera(), base, seed, 1.0);
    m.supports = std::make_shared<const Supports>(area, std::move(icons));
    return m;
}

// A light field as large as a window over `area`; the ivy reads only its size.
inline LightField lightOver(Rect area) {
    return LightField(Size{area.width, area.height + 25}, 8);
}

// Runs the habit's growth `cycles` times, each in a new cycle, as the daily step does around it.
inline void growIvy(GrowthModel& m, const LightField& light, int64_t cycles) {
    for (int64_t c = 0; c < cycles; ++c) {
        ++m.cycle;
        CycleStats stats;
        const GrowthHabit habit = m.species.habit;
        habit.grow(m, std::ssize(m.nodes), light, stats);
    }
}

// The live internodes whose ivy state is in `mode`.
inline std::vector<const Node*> inMode(const GrowthModel& m, IvyNode::Mode mode) {
    std::vector<const Node*> out;
    for (const Node& n : m.nodes)
        if (!n.removed && n.ivy && n.ivy->mode == mode) out.push_back(&n);
    return out;
}

}  // namespace verdany::test
