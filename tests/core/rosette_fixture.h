#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/growth_model.h"
#include "core/species.h"

namespace verdany::test {

inline const Rosette& yuccaParams() {
    static const Rosette params = *Species::yucca().rosette();
    return params;
}

// A yucca planted at (200, 40), scale 1.
inline GrowthModel plantedYucca(uint64_t seed = 7) {
    return GrowthModel(Species::yucca(), {200, 40}, seed, 1.0);
}

// Runs the habit's own cycle `cycles` times, as the growth step does once per model cycle.
inline void growRosette(GrowthModel& m, int64_t cycles) {
    for (int64_t c = 0; c < cycles; ++c) {
        ++m.cycle;
        m.rosetteGrow(yuccaParams());
    }
}

// A copy of one yucca grown from planting for `cycles` cycles; each age is grown once per test run.
inline GrowthModel grownYucca(int64_t cycles) {
    static std::vector<std::pair<int64_t, GrowthModel>> grown;
    for (const auto& [age, m] : grown)
        if (age == cycles) return GrowthModel::copying(m);
    GrowthModel m = plantedYucca();
    growRosette(m, cycles);
    grown.emplace_back(cycles, GrowthModel::copying(m));
    return m;
}

// The segments of the leaf whose base segment is at `base`, from the base out.
inline std::vector<int64_t> leafChain(const GrowthModel& m, int64_t base) {
    std::vector<int64_t> chain;
    for (std::optional<int64_t> i = base; i; i = m.nodes[static_cast<size_t>(*i)].axisChild)
        chain.push_back(*i);
    return chain;
}

// Indices of the live leaf base segments.
inline std::vector<int64_t> leafBases(const GrowthModel& m) {
    std::vector<int64_t> out;
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const Node& n = m.nodes[i];
        if (!n.removed && n.yuccaLeaf && n.yuccaLeaf->k == 0) out.push_back(static_cast<int64_t>(i));
    }
    return out;
}

// Indices of the live trunk rings.
inline std::vector<int64_t> rings(const GrowthModel& m) {
    std::vector<int64_t> out;
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (!m.nodes[i].removed && !m.nodes[i].yuccaLeaf) out.push_back(static_cast<int64_t>(i));
    return out;
}

}  // namespace verdany::test
