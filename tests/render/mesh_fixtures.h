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
#include "render/rosette_fixture.h"

namespace verdany::test {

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

}  // namespace verdany::test
