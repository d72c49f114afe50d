// Grows plants for some cycles in an open light and adds them to a plant store's desktop, so that the
// application can be started on plants of a chosen age, for instance on one about to bloom:
//   grown_plant <store folder> <species id> <cycles> [bloom in cycles] [count] [x] [cycles after] [secca]
// Several plants stand side by side from x, 240 points apart. With "secca" each plant is then left
// without water under full severity until it dies of drought, for runs that need a dead plant.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "store/history_writer.h"
#include "store/plant_index.h"
#include "store/plant_state.h"
#include "store/plant_store.h"
#include "store/reference_date.h"

namespace {

using namespace verdany;

struct Order {
    const Species& species;
    int64_t cycles = 0;
    int64_t bloomIn = 0;  // 0 leaves the bloom to the model
    int64_t after = 0;    // cycles grown on once the bloom is asked for
    bool dry = false;     // left to die of drought at the end
    Point base;
    uint64_t seed = 1;
};

// Grows one plant and writes its folder: the first history record and the state.
PlantState grow(const PlantStore& store, const Order& order, int64_t number) {
    GrowthModel model(order.species, order.base, order.seed, 1);
    model.care.automatic = true;
    model.care.water = 0.8;
    LightField light({1920, 1080}, 8);
    for (int64_t i = 0; i < order.cycles; ++i) model.step(light);
    if (order.bloomIn > 0) model.bloomSoon(order.bloomIn);
    for (int64_t i = 0; i < order.after; ++i) model.step(light);
    if (order.dry) {
        model.care.automatic = false;
        model.care.severity = 1;
        for (int64_t i = 0; i < 2000 && !model.dead; ++i) {
            model.care.water = 0;
            model.step(light);
        }
    }

    PlantState state;
    state.id = store.newID();
    state.number = number;
    state.species = order.species.id;
    state.cycle = model.cycle;
    state.pot = "medio";
    state.created = referenceNow();
    store.createFolder(state.id);
    HistoryWriter writer(*store.folder(state.id));
    writer.append(HistoryKind::start, model, state.pot, std::nullopt, state.created);
    store.writeState(state);
    std::printf("%s: %s, cycle %lld, %lld alive%s\n", state.id.c_str(), order.species.id.c_str(),
                static_cast<long long>(model.cycle), static_cast<long long>(model.alive()),
                model.dead ? ", dead" : "");
    return state;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: %s <store folder> <species id> <cycles> [bloom in cycles] [count] [x] [cycles after] "
            "[secca]\n",
            argv[0]);
        return 2;
    }
    const std::optional<Species> species = Species::preset(argv[2]);
    if (!species) {
        std::fprintf(stderr, "no species with the id %s\n", argv[2]);
        return 2;
    }
    const int64_t cycles = std::atoll(argv[3]);
    const int64_t bloomIn = argc > 4 ? std::atoll(argv[4]) : 0;
    const int64_t count = argc > 5 ? std::max<long long>(std::atoll(argv[5]), 1) : 1;
    const double x = argc > 6 ? std::atof(argv[6]) : 960;
    const int64_t after = argc > 7 ? std::atoll(argv[7]) : 0;
    const bool dry = argc > 8 && std::string(argv[8]) == "secca";

    const PlantStore store(argv[1]);
    PlantIndex index = store.readIndex().index.value_or(PlantIndex{});
    for (int64_t i = 0; i < count; ++i) {
        const Order order{.species = *species,
                          .cycles = cycles,
                          .bloomIn = bloomIn,
                          .after = after,
                          .dry = dry,
                          .base = {x + 240.0 * static_cast<double>(i), 170},
                          .seed = static_cast<uint64_t>(index.nextNumber) * 7919};
        const PlantState state = grow(store, order, index.nextNumber++);
        index.desktop.push_back(state.id);
        if (!index.selected) index.selected = state.id;
    }
    store.writeIndex(index);
    return 0;
}
