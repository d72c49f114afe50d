// Puts one new plant of a species on the desktop of a store, as planting would: its folder, its first
// history record, its state and the index naming it. For real runs that need a given plant in a given
// place, such as an ivy beside a desktop icon.
//
//     verdany_plant_seed <store folder> <species id> <x> <y> [seed]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/growth_model.h"
#include "core/species.h"
#include "desktop/plant_history.h"
#include "pots/pot_kind.h"
#include "store/plant_index.h"
#include "store/plant_state.h"
#include "store/plant_store.h"
#include "store/reference_date.h"

int main(int argc, char** argv) {
    using namespace verdany;
    if (argc < 5) {
        std::fprintf(stderr, "uso: %s <cartella> <specie> <x> <y> [seme]\n", argv[0]);
        return 2;
    }
    const std::optional<Species> species = Species::preset(argv[2]);
    if (!species) {
        std::fprintf(stderr, "specie sconosciuta: %s\n", argv[2]);
        return 2;
    }
    const PlantStore store{std::filesystem::path(argv[1])};
    std::filesystem::create_directories(store.dir);
    PlantIndex index = store.readIndex().index.value_or(PlantIndex{});

    const std::string id = store.newID();
    store.createFolder(id);
    const uint64_t seed = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1;
    GrowthModel model(*species, {std::atof(argv[3]), std::atof(argv[4])}, seed, 1.0);
    model.care.water = 0.8;
    model.care.automatic = true;
    PlantHistory history(*store.folder(id));
    history.append(HistoryKind::start, model, PotKind::standard().id, std::nullopt);

    PlantState state;
    state.id = id;
    state.number = index.nextNumber;
    state.species = species->id;
    state.pot = PotKind::standard().id;
    state.created = referenceNow();
    store.writeState(state);

    index.desktop.push_back(id);
    index.selected = id;
    index.nextNumber += 1;
    store.writeIndex(index);
    std::printf("%s\n", id.c_str());
    return 0;
}
