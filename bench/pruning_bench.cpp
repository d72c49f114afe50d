/*
 * Times four operations on growth models whose nodes are written by hand instead of grown: care
 * damage, the shedding query, a cut with its undo, and a bloom. Each benchmark builds its tree
 * before the timed loop. Damage and bloom start every iteration from a copy made with the clock
 * paused, while the cut takes and restores its snapshot within the measured time.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/growth_model.h"
#include "core/species.h"

namespace verdany {
namespace {

// A binary tree of `count` internodes: node i's children are 2i + 1 (axis) and 2i + 2 (side shoot).
GrowthModel tree(const Species& species, int64_t count) {
    GrowthModel m(species, {500, 40}, 7, 1);
    // Ids restart at 0 with the emptied list, so a node's id is also its index.
    m.nodes.clear();
    m.nextID = 0;
    for (int64_t i = 0; i < count; ++i) {
        Node n;
        n.id = m.nextID++;
        if (i > 0) {
            const int64_t p = (i - 1) / 2;
            n.parent = p;
            Node& parent = m.nodes[static_cast<size_t>(p)];
            n.start = parent.pos;
            // Node 5 continues the axis of node 2; node 6 starts a side shoot there, one order
            // higher, with its axis index back at 0. The parent is written before the push_back
            // below, which may move the nodes and invalidate this reference.
            const bool axis = i % 2 == 1;
            n.order = parent.order + (axis ? 0 : 1);
            n.axisIndex = axis ? parent.axisIndex + 1 : 0;
            if (axis)
                parent.axisChild = i;
            else
                parent.laterals.push_back(i);
        } else {
            n.start = m.base;
        }
        // The angle stays between 0.5 and 1.9 radians, so every internode rises.
        const double a = 1.2 + 0.7 * std::sin(static_cast<double>(i));
        n.pos = {n.start.x + 8 * std::cos(a), n.start.y + 8 * std::sin(a)};
        n.leafUntil = 100;
        n.tip = Bud{};
        n.buds = {Bud{}, Bud{}};
        n.starving = i % 7;
        m.nodes.push_back(n);
    }
    m.cycle = 50;
    return m;
}

void BM_BudDeath(benchmark::State& state) {
    const GrowthModel proto = tree(Species::latifoglia(), state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        GrowthModel m = GrowthModel::copying(proto);
        m.care.severity = 1;
        m.care.thirst = 1;
        m.care.riseDays = 8;
        m.care.dryDays = 20;
        m.care.starveDays = m.care.starveGrace + 5;
        state.ResumeTiming();
        m.careDamage();
        benchmark::DoNotOptimize(m.events);
    }
}
BENCHMARK(BM_BudDeath)->Arg(500)->Arg(4000);

void BM_ShedsNext(benchmark::State& state) {
    GrowthModel m = tree(Species::latifoglia(), state.range(0));
    m.species.shedPatience = 4;
    for (auto _ : state) benchmark::DoNotOptimize(m.shedsNext());
}
BENCHMARK(BM_ShedsNext)->Arg(500)->Arg(4000);

void BM_CutAndUndo(benchmark::State& state) {
    GrowthModel m = tree(Species::latifoglia(), state.range(0));
    for (auto _ : state) {
        const GrowthModel::Snapshot s = m.snapshot();
        benchmark::DoNotOptimize(m.cut(4, 0.5));
        m.restore(s);
    }
}
BENCHMARK(BM_CutAndUndo)->Arg(500)->Arg(4000);

// One whole prunus bloom, from its start to the end of the leaf return.
void BM_Bloom(benchmark::State& state) {
    const GrowthModel proto = tree(Species::prunus(), state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        GrowthModel m = GrowthModel::copying(proto);
        m.bloomSoon(1);
        state.ResumeTiming();
        for (int c = 0; c < 16; ++c) {
            // No full step runs here, so the cycle is advanced by hand, from 51 to 66.
            ++m.cycle;
            m.bloomStep();
        }
        benchmark::DoNotOptimize(m.bloom);
    }
}
BENCHMARK(BM_Bloom)->Arg(500)->Arg(4000);

}  // namespace
}  // namespace verdany
