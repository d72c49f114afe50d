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

// A small model that holds every kind of record the stored form knows, with every optional present
// somewhere and a generator state above 2^63.
inline GrowthModel everyRecordModel() {
    GrowthModel m(Species::prunus(), Point{120, 40}, 0xF00DFACECAFEBEEFull, 1.25);
    // Planting draws the jitter of the first lateral bud; the fixture wants the seed itself.
    m.rng.state = 0xF00DFACECAFEBEEFull;
    m.cycle = 42;
    m.days = 40;
    m.paceCredit = 0.375;
    m.rootReserve = 3.5;
    m.roots = 0.0125;
    m.potCrackedAt = 30;
    m.potBroken = false;
    m.viewAngle = 0.7;
    m.care.water = 0.25;
    m.care.automatic = true;
    m.care.thirstDays = 3;

    Node& trunk = m.nodes.at(0);
    trunk.heading = Vec3{0, 1, 0};
    trunk.axisHeading = Vec3{0, 1, 0};
    trunk.z0 = 0;
    trunk.z = 0.5;

    Node side;
    side.id = m.nextID++;
    side.parent = 0;
    side.start = trunk.pos;
    side.pos = Point{trunk.pos.x + 5, trunk.pos.y + 5};
    side.dir = 0.78;
    side.axisAngle = 0.8;
    side.order = 1;
    side.born = 12;
    side.leafUntil = 42;
    side.width = 0.9;
    side.starving = 2;
    side.crowded = 1;
    side.outer = true;
    side.span = 3;
    side.sprout = true;
    side.spurUntil = 50;
    Bud bud;
    bud.angle = 1.1;
    bud.born = 12;
    bud.dead = true;
    bud.light = 0.5;
    bud.vigor = 0.25;
    bud.heading = Vec3{0.6, 0.8, 0};
    bud.woken = true;
    bud.serial = 4;
    bud.force = 1.2;
    side.buds.push_back(bud);
    side.tip = bud;
    IvyNode ivy(IvyNode::Mode::climb, 3);
    ivy.dirX = -1;
    ivy.wall = 130;
    ivy.on = Point{140, 60};
    ivy.skip = Point{90, 60};
    ivy.count = 2;
    ivy.away = 1;
    ivy.limit = 40;
    side.ivy = ivy;
    side.yuccaLeaf = YuccaLeaf{8, 1, 2.5, 140, 17.5, 20, 40, 0.25};
    side.yuccaRing = YuccaRing{17.5, 41, 2.5};
    m.nodes.push_back(side);
    m.nodes[0].laterals.push_back(1);

    Node gone = side;
    gone.id = m.nextID++;
    gone.parent = 1;
    gone.removed = true;
    gone.stub = true;
    gone.laterals.clear();
    gone.buds.clear();
    gone.tip.reset();
    m.nodes.push_back(gone);
    m.nodes[1].axisChild = 2;

    m.record(GrowthEvent{40, EventKind::cut(), 2, 1.5});
    m.record(GrowthEvent{41, EventKind::water(), std::nullopt, std::nullopt});
    m.record(GrowthEvent{41, EventKind{"una voce nuova"}, std::nullopt, 0.5});

    BloomState bloom;
    bloom.next = 100;
    bloom.start = 38;
    bloom.leafStart = 41;
    bloom.span = 4;
    bloom.nodes = {0, 1};
    bloom.fallen = {FallenFlower{1, 40, 12.5, -3}, FallenFlower{0, 41, std::nullopt, std::nullopt}};
    bloom.ended = 10;
    m.bloom = bloom;
    return m;
}

}  // namespace verdany::test
