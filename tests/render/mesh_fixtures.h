#pragma once

// Hand-built solid plants for the tests of the 3D mesh and its renderer.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "core/growth_model.h"
#include "core/species.h"
#include "core/test_models.h"
#include "render/draw_fixtures.h"
#include "render/photo_kit.h"

namespace verdany::testing {

// A solid plant of `species` with no nodes at cycle 50, its base at `base`, fully watered.
inline GrowthModel solidPlant(const Species& species = test::plainSpecies(true), Point base = {0, 0}) {
    GrowthModel m = test::emptyModel(species, base);
    m.cycle = 50;
    m.care.thirst = 0;
    return m;
}

// Appends an internode from `from` to `to` in 3D below `parent` (as its axis child or as a lateral), of
// the given width, leafy until cycle 100; returns its index.
inline int64_t add3(GrowthModel& m, std::optional<int64_t> parent, Vec3 from, Vec3 to, bool lateral = false,
                    double width = 1) {
    const int64_t i = test::addNode(m, parent, {from.x, from.y}, {to.x, to.y}, lateral, 100, from.z, to.z);
    Node& n = m.nodes[size_t(i)];
    n.width = width;
    n.heading = (to - from).unit();
    n.dir = std::atan2(to.y - from.y, to.x - from.x);
    return i;
}

// Appends a chain of `count` internodes of `length` points from `from`, each turned by `turn` radians in
// the x-y plane from the one before; returns the index of the last.
inline int64_t chain(GrowthModel& m, std::optional<int64_t> parent, Vec3 from, int count, double length,
                     double turn, double width = 1, bool lateral = false) {
    std::optional<int64_t> at = parent;
    double angle = 0;
    for (int k = 0; k < count; ++k) {
        const Vec3 to = from + Vec3{std::sin(angle), std::cos(angle), 0} * length;
        at = add3(m, at, from, to, lateral && k == 0, width);
        from = to;
        angle += turn;
    }
    return *at;
}

// Widths by the pipe model: a tip has the species' tip width and every node carries the sum of its
// children's widths raised to the pipe exponent.
inline void pipeWidths(GrowthModel& m) {
    const Species form = m.form();
    const double e = form.pipeExponent;
    std::vector<double> load(m.nodes.size(), 0.0);
    for (int64_t i = std::ssize(m.nodes) - 1; i >= 0; --i) {
        Node& n = m.nodes[size_t(i)];
        if (n.removed) continue;
        double sum = 0;
        if (n.axisChild) sum += load[size_t(*n.axisChild)];
        for (int64_t l : n.laterals) sum += load[size_t(l)];
        load[size_t(i)] = std::max(sum, std::pow(form.tipWidth, e));
        n.width = std::pow(load[size_t(i)], 1 / e);
    }
}

// A plant of `species` grown by the model's own shoot geometry to about `nodes` internodes, with pipe
// widths and its leaves alive at the current cycle.
inline GrowthModel grownPlant(const Species& species, int64_t nodes, uint64_t seed = 11) {
    GrowthModel m(species, {200, 20}, seed, 1.0);
    test::growTree(m, nodes);
    pipeWidths(m);
    for (Node& n : m.nodes) n.leafUntil = std::max(n.leafUntil, m.cycle + 5);
    return m;
}

// A rosette trunk of `rings` rings, each with one strap leaf of six segments arching out at the golden
// angle; the youngest leaves on top.
inline GrowthModel rosettePlant(int rings, int64_t cycle = 40) {
    GrowthModel m = test::emptyModel(Species::yucca(), {200, 20});
    m.cycle = cycle;
    const Rosette ro = *m.species.rosette();
    std::optional<int64_t> ring;
    Vec3 at{200, 20, 0};
    for (int r = 0; r < rings; ++r) {
        const Vec3 top = at + Vec3{0, 3, 0};
        ring = add3(m, ring, at, top, false, 9 - 0.1 * r);
        m.nodes[size_t(*ring)].born = cycle - (rings - r) * 2;
        m.nodes[size_t(*ring)].leafUntil = 0;  // a ring bears its strap leaf, no leaves of its own
        m.nodes[size_t(*ring)].yuccaRing = YuccaRing{9, std::nullopt, std::nullopt};
        const double azimuth = r * 2.39996;
        const int64_t born = cycle - (rings - r) * 2;
        const double length = 60;
        std::optional<int64_t> seg = ring;
        Vec3 from = top;
        for (int k = 0; k < ro.segments; ++k) {
            const double elevation = 1.2 - 0.35 * k;
            const Vec3 dir{std::cos(azimuth) * std::cos(elevation), std::sin(elevation),
                           std::sin(azimuth) * std::cos(elevation)};
            const Vec3 to = from + dir * (length / ro.segments);
            seg = add3(m, seg, from, to, k == 0, 1);
            Node& n = m.nodes[size_t(*seg)];
            n.born = born;
            n.leafUntil = born + 23;
            n.yuccaLeaf = YuccaLeaf{
                born, k, azimuth, length, length / ro.widthRatio, std::nullopt, std::nullopt, std::nullopt};
            from = to;
        }
        at = top;
    }
    Bud apex;
    apex.heading = Vec3::up;
    apex.born = cycle;
    m.nodes[size_t(*ring)].tip = apex;
    return m;
}

}  // namespace verdany::testing
