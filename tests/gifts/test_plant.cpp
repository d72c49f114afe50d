/*
 * Builds plants on disk for tests through the store's own writers. A growth model is advanced by
 * hand, each step is appended to the history, and the state written last repeats the model's final
 * counters. A second helper overwrites the snapshot in an existing folder, and a third reads a
 * file back as raw bytes.
 */
#include "gifts/test_plant.h"

#include <fstream>
#include <sstream>

#include "core/growth_model.h"
#include "core/species.h"
#include "store/history_codec.h"
#include "store/history_writer.h"

namespace verdany::test {

PlantState writeTestPlant(const PlantStore& store, const std::string& id, std::optional<std::string> name,
                          int cycles) {
    store.createFolder(id);
    GrowthModel model(Species::prunus(), Point{0, 0}, 11, 1.0);
    HistoryWriter history(*store.folder(id));
    // The counters move before the append, so the start record already stands one cycle and two
    // days past the new model. Three cycles are stamped 1000, 1001 and 1002.
    for (int i = 0; i < cycles; ++i) {
        ++model.cycle;
        model.days += 2;
        history.append(i == 0 ? HistoryKind::start : HistoryKind::cycle, model, "plastica-piccolo",
                       std::nullopt, 1000.0 + i);
    }
    PlantState state;
    state.id = id;
    state.number = 3;
    state.name = std::move(name);
    state.species = model.species.id;
    state.cycle = model.cycle;
    state.days = model.days;
    state.pot = "plastica-piccolo";
    state.potless = false;
    state.created = 500;
    state.gift = true;
    store.writeState(state);
    return state;
}

void writeFutureSnapshot(const PlantStore& store, const std::string& id) {
    GrowthModel model(Species::prunus(), Point{0, 0}, 11, 1.0);
    HistoryCodec::Head head =
        HistoryCodec::head(HistoryKind::saved, 2000, 0, "plastica-piccolo", std::nullopt);
    head.format = 3;
    std::string text;
    HistoryCodec::writeSnapshot(text, head, model);
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(*store.folder(id) / "attuale.json.z", std::ios::binary | std::ios::trunc)
        << HistoryCodec::zip(text);
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace verdany::test
