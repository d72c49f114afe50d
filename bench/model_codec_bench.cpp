#include <benchmark/benchmark.h>

#include <cmath>

#include "core/growth_model.h"

namespace verdany {
namespace {

// A branching model of about `count` internodes with buds and 3D headings, as a grown solid plant has.
GrowthModel bigModel(int count) {
    GrowthModel m(Species::latifogliaB(), Point{400, 60}, 12345, 1);
    m.cycle = 900;
    m.days = 900;
    while (std::ssize(m.nodes) < count) {
        const int64_t parent = std::ssize(m.nodes) / 3;
        Node n = m.nodes[static_cast<size_t>(parent)];
        n.id = m.nextID++;
        n.parent = parent;
        n.start = n.pos;
        n.dir = 0.3 + 0.001 * static_cast<double>(n.id);
        n.pos = Point{n.start.x + 7 * std::cos(n.dir), n.start.y + 7 * std::sin(n.dir)};
        n.order = m.nodes[static_cast<size_t>(parent)].order + 1;
        n.born = n.id / 10;
        n.leafUntil = n.born + 30;
        n.width = 0.8 + 0.01 * static_cast<double>(count - n.id) / 10;
        n.laterals.clear();
        n.axisChild.reset();
        n.heading = Vec3{std::cos(n.dir), std::sin(n.dir), 0.1};
        n.z0 = 0.5;
        n.z = 0.75;
        Bud bud;
        bud.angle = n.dir + 0.8;
        bud.born = n.born;
        bud.light = 0.4;
        bud.vigor = 0.2;
        bud.heading = n.heading;
        n.buds = {bud, bud};
        m.nodes[static_cast<size_t>(parent)].laterals.push_back(std::ssize(m.nodes));
        m.nodes.push_back(n);
    }
    return m;
}

void BM_EncodeModel(benchmark::State& state) {
    GrowthModel m = bigModel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string text = m.encode().dump();
        benchmark::DoNotOptimize(text);
        state.counters["bytes"] = static_cast<double>(text.size());
    }
}
BENCHMARK(BM_EncodeModel)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_DecodeModel(benchmark::State& state) {
    const std::string text = bigModel(static_cast<int>(state.range(0))).encode().dump();
    for (auto _ : state) {
        GrowthModel m = GrowthModel::decode(nlohmann::json::parse(text));
        benchmark::DoNotOptimize(m.nodes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeModel)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace verdany
