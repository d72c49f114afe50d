#pragma once

// A hand-built rosette trunk, for the tests and the benchmarks of the 3D mesh; only the library's own
// headers, so that the benchmarks can use it too.

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/growth_model.h"
#include "core/species.h"

namespace verdany::test {

// A rosette trunk of `rings` rings of the yucca, each with one strap leaf of six segments arching out
// at the golden angle, the youngest on top. The leaves of rings older than the species' leaf life have
// fallen, leaving bare rings.
inline GrowthModel rosettePlant(int rings, int64_t cycle = 40) {
    GrowthModel m(Species::yucca(), {200, 20}, 7, 1.0);
    m.nodes.clear();
    m.nextID = 0;
    m.cycle = cycle;
    m.care.thirst = 0;
    const Rosette ro = *m.species.rosette();
    auto add = [&m](std::optional<int64_t> parent, Vec3 from, Vec3 to, bool lateral, double width) {
        Node n;
        n.id = m.nextID++;
        n.parent = parent;
        n.start = {from.x, from.y};
        n.pos = {to.x, to.y};
        n.z0 = from.z;
        n.z = to.z;
        n.width = width;
        n.heading = (to - from).unit();
        n.dir = std::atan2(to.y - from.y, to.x - from.x);
        const auto index = static_cast<int64_t>(m.nodes.size());
        if (parent) {
            Node& p = m.nodes[size_t(*parent)];
            n.order = lateral ? p.order + 1 : p.order;
            n.axisIndex = lateral ? 0 : p.axisIndex + 1;
            if (lateral)
                p.laterals.push_back(index);
            else
                p.axisChild = index;
        }
        m.nodes.push_back(n);
        return index;
    };
    std::optional<int64_t> ring;
    Vec3 at{200, 20, 0};
    for (int r = 0; r < rings; ++r) {
        const int64_t born = cycle - (rings - r) * 2;
        const Vec3 top = at + Vec3{0, 3, 0};
        ring = add(ring, at, top, false, 9 - 4.0 * r / rings);
        Node& trunk = m.nodes[size_t(*ring)];
        trunk.born = born;
        trunk.yuccaRing = YuccaRing{9, std::nullopt, std::nullopt};
        if (cycle - born > m.species.leafLife) {
            trunk.yuccaRing->gone = born + m.species.leafLife;
            at = top;
            continue;
        }
        const double azimuth = r * 2.39996;
        const double length = 60;
        std::optional<int64_t> seg = ring;
        Vec3 from = top;
        for (int k = 0; k < ro.segments; ++k) {
            const double elevation = 1.2 - 0.35 * k;
            const Vec3 dir{std::cos(azimuth) * std::cos(elevation), std::sin(elevation),
                           std::sin(azimuth) * std::cos(elevation)};
            const Vec3 to = from + dir * (length / double(ro.segments));
            seg = add(seg, from, to, k == 0, 1);
            Node& n = m.nodes[size_t(*seg)];
            n.born = born;
            n.leafUntil = born + m.species.leafLife;
            n.yuccaLeaf = YuccaLeaf{
                born, k, azimuth, length, length / ro.widthRatio, std::nullopt, std::nullopt, std::nullopt};
            from = to;
        }
        at = top;
    }
    Bud apex;
    apex.heading = Vec3::up;
    apex.born = cycle;
    if (ring) m.nodes[size_t(*ring)].tip = apex;
    return m;
}

}  // namespace verdany::test
