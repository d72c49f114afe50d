/*
 * Builds plant objects from stored records or from fresh models, and puts the desktop together at
 * launch. Stored and new plants meet in `makePlant`, which gives them a renderer and a light
 * field; a null result means the plant could not be made, and callers pass it on or note it. The
 * launch load settles numbering before it makes plants, then fills the desk, the selection and the
 * empty pots, and last adds a plant where the desktop is empty for no fault of reading. Adding a
 * plant ends with its first history record and an index save.
 */
#include "desktop/plant_loader.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_light.h"
#include "desktop/desktop_screen.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/plant_windows.h"
#include "desktop/scene_updater.h"
#include "render/tree_renderer.h"
#include "store/history_record.h"
#include "store/plant_store.h"
#include "store/reference_date.h"

namespace verdany {

PlantLoader::PlantLoader(Services services)
    : makeRenderer([](const GrowthModel& model, std::shared_ptr<TreeRenderer>& renderer) {
          renderer = TreeRenderer::make(model.species, model.form());
          return renderer != nullptr;
      }),
      services_(std::move(services)) {}

bool PlantLoader::loadPlants() {
    const PlantStore& store = services_.store;
    Desk& desk = services_.desk;
    bool firstRun = false;
    PlantStore::IndexRead read = store.readIndex();
    std::vector<PlantState> states = store.allStates(true);
    if (read.old)
        log("indice di prima della storia delle piante (piano S16): le piante vecchie non si leggono");
    // An index in the old format counts as a store already used, so such a launch is not a first
    // run and may get a new plant below.
    if (!read.index && !read.old && states.empty()) firstRun = true;
    const PlantIndex index = read.index.value_or(PlantIndex{});

    int64_t largest = 0;
    for (const PlantState& state : states) largest = std::max(largest, state.number);
    // The index may lag behind the states, so the larger of the two wins: states numbered 3 and 7
    // with an index that says 5 give 8.
    int64_t nextID = std::max(index.nextNumber, largest + 1);
    for (PlantState& state : states) {
        if (state.number != 0) continue;
        // A state without a number (0) gets the next free one, written back at once so that it
        // keeps it at the next launch.
        state.number = nextID++;
        store.writeState(state);
    }
    int64_t nextPotID = index.nextPotID;
    // Pots already placed push the next pot id past their own, in case the index's counter is
    // behind.
    for (const PlantIndex::PotEntry& entry : index.pots) nextPotID = std::max(nextPotID, entry.id + 1);
    desk.setNumbering(nextID, nextPotID);

    auto stateOf = [&](const std::string& id) -> const PlantState* {
        auto it = std::find_if(states.begin(), states.end(), [&](const PlantState& s) { return s.id == id; });
        return it == states.end() ? nullptr : &*it;
    };
    // Each plant comes once even when a damaged index names it twice: two plant objects on one folder
    // would write two histories into it.
    std::vector<std::string> desktop;
    auto listed = [&](const std::string& id) {
        return std::find(desktop.begin(), desktop.end(), id) != desktop.end();
    };
    // The index gives the order, and the states decide what is there: an id with no state, or
    // whose state is off the desktop, is dropped. Plants the index misses follow after. An index
    // of B, A, B with A, B and C on the desktop gives B, A, C.
    for (const std::string& id : index.desktop) {
        const PlantState* state = stateOf(id);
        if (state && state->onDesktop && !listed(id)) desktop.push_back(id);
    }
    for (const PlantState& state : states) {
        if (state.onDesktop && !listed(state.id)) desktop.push_back(state.id);
    }

    bool someFailed = false;
    std::vector<std::shared_ptr<Plant>> plants;
    for (const std::string& id : desktop) {
        // `stateOf` cannot return null here, since each id in `desktop` was taken from a state.
        // One plant that fails does not stop the others.
        if (auto plant = loadPlant(*stateOf(id), std::nullopt)) {
            plants.push_back(std::move(plant));
        } else {
            someFailed = true;
        }
    }

    std::optional<int64_t> selectedID;
    for (const auto& plant : plants) {
        if (index.selected && plant->uid == *index.selected) {
            selectedID = plant->id;
            break;
        }
    }
    // The selected plant may be missing from the index or have failed to load; the first plant
    // stands in. This reads `plants`, so it comes before the move into the desk.
    if (!selectedID && !plants.empty()) selectedID = plants.front()->id;
    desk.replaceAll(std::move(plants));
    desk.select(selectedID);

    // The empty pots come before a new plant, whose index write would otherwise leave them out. The
    // desk's announcement puts them on the desktop.
    std::vector<EmptyPot> pots;
    // A pot of an unknown kind is kept as a standard one rather than lost.
    for (const PlantIndex::PotEntry& entry : index.pots) {
        pots.push_back(EmptyPot{
            entry.id, PotKind::find(entry.kind).value_or(PotKind::standard()), {entry.x, entry.y}, {}});
    }
    desk.setEmptyPots(std::move(pots));

    // A desktop left empty because its plants could not be read (a newer format, damage) gets no new
    // plant: it would come back at every launch while those plants stay unreadable.
    if (desk.empty() && !firstRun && !someFailed) {
        addPlant(Species::latifoglia(), {std::round(services_.screen.size().width / 2), 170},
                 PotKind::standard(), 1.0);
    }
    return firstRun;
}

std::shared_ptr<Plant> PlantLoader::loadPlant(const PlantState& state, std::optional<Point> at) {
    const std::string name = state.name.value_or("senza nome");
    const std::optional<std::filesystem::path> folder = services_.store.folder(state.id);
    if (!folder) {
        log("pianta " + state.id + " (" + name + "): nome di cartella non valido, lasciata com'è");
        return nullptr;
    }
    auto history = std::make_shared<PlantHistory>(*folder);
    history->failures = services_.failures;
    // The history's own lines name its files; the plant they belong to comes first.
    std::optional<HistoryRecord> record = history->writer.latest(
        [&state](const std::string& problem) { log("pianta " + state.id + ": " + problem); });
    if (!record) {
        log("pianta " + state.id + " (" + name + "): nessuno stato leggibile");
        return nullptr;
    }
    // Returns before a plant exists that could append to this folder, so the newer records stay as
    // they are.
    if (record->format > HistoryRecord::currentFormat) {
        log(cFormat("pianta %s: stato di una versione più nuova (formato %lld), lasciata com'è",
                    state.id.c_str(), static_cast<long long>(record->format)));
        return nullptr;
    }

    GrowthModel model = std::move(record->model);
    model.setScale(services_.light.plantScale());
    // The shift is worked out from the base as it stands after scaling: a base at 300, 170 with
    // `at` 500, 170 moves by 200, 0.
    if (at) model.translate({at->x - model.base.x, at->y - model.base.y});

    auto plant = makePlant(state.number, state.id, state.created, history, std::move(model));
    if (!plant) return nullptr;
    // Only the model was moved out of the record, so its pot is still there to read.
    plant->setPot(PotKind::find(record->pot).value_or(PotKind::standard()));
    plant->customName = state.name;
    plant->gift = state.gift == true;
    log(cFormat("pianta %s letta: ciclo %lld, %lld stati nella storia", state.id.c_str(),
                static_cast<long long>(plant->growth.model.cycle),
                static_cast<long long>(history->writer.files().size())));
    return plant;
}

std::shared_ptr<Plant> PlantLoader::makePlant(int64_t id, const std::string& uid, double created,
                                              std::shared_ptr<PlantHistory> history, GrowthModel model) {
    std::shared_ptr<TreeRenderer> renderer;
    // The renderer is made while the model is still here, before the plant takes it over, and a
    // failure leaves no plant behind.
    if (!makeRenderer(model, renderer)) return nullptr;
    // Every plant's light field covers the whole screen with the same cells.
    LightField light(services_.screen.size(), Desk::lightCell * services_.light.plantScale());
    auto plant = std::make_shared<Plant>(id, uid, created, std::move(history), std::move(model),
                                         std::move(light), nullptr);
    services_.windows.adoptRenderer(*plant, std::move(renderer));
    return plant;
}

std::shared_ptr<Plant> PlantLoader::newPlant(GrowthModel model, const PotKind& pot) {
    const PlantStore& store = services_.store;
    const std::string uid = store.newID();
    // The folder is made before the model is known to be drawable, which is why the failure path
    // below has to delete it.
    store.createFolder(uid);
    auto history = std::make_shared<PlantHistory>(*store.folder(uid));
    history->failures = services_.failures;
    auto plant =
        makePlant(services_.desk.nextID(), uid, referenceNow(), std::move(history), std::move(model));
    if (!plant) {
        store.deleteFolder(uid);
        return nullptr;
    }
    // The number is taken only once the plant exists, so a failed attempt does not use one up.
    services_.desk.takeID();
    plant->setPot(pot);
    return plant;
}

std::shared_ptr<Plant> PlantLoader::addPlant(const Species& species, Point base, const PotKind& pot,
                                             std::optional<double> severity) {
    const Size screen = services_.screen.size();
    // The upper limit is applied last and wins when a screen is too small for both margins. On a
    // screen 1440 wide, x 10 becomes 40 and x 1430 becomes 1400.
    const double x = std::min(std::max(base.x, 40.0), screen.width - 40);
    const double y = std::min(std::max(base.y, Desk::lowestBase), screen.height - 120);
    const std::shared_ptr<Plant> chosen = services_.desk.selected();

    static std::random_device source;
    // Seeds run from 1 to 1,000,000, so 0 is never drawn.
    const uint64_t seed = std::uniform_int_distribution<uint64_t>(0, 999'999)(source) + 1;
    GrowthModel model(species, {std::round(x), std::round(y)}, seed, services_.light.plantScale());
    model.care.automatic = chosen ? chosen->info().automatic : false;
    // A severity passed in comes first, then the selected plant's, then 1.0. `chosen` was fetched
    // before the new plant takes over the selection.
    model.care.severity = severity ? *severity : chosen ? chosen->info().severity : 1.0;
    model.care.water = 0.8;

    std::shared_ptr<Plant> plant = newPlant(std::move(model), pot);
    if (!plant) return nullptr;
    services_.desk.add(plant);
    services_.desk.select(plant->id);
    services_.light.lightNewPlant(plant);
    // The closure below refers to the queue itself, not to this local name, so it stays valid
    // after the function returns as long as the queue lives. It records from inside the edit, so
    // the first record holds the model as the edit finds it.
    SerialQueue& work = services_.work;
    services_.scenes.modify(plant,
                            {.message = cFormat("nuovo vaso (%s) a %.0f, %.0f, cartella %s",
                                                species.name.c_str(), x, y, plant->uid.c_str()),
                             .passage = Passage::reset()},
                            [&work, plant] { recordHistory(work, plant, HistoryKind::start); });
    // Saved after the plant is on the desk and selected, so that the index includes both.
    services_.saveIndex();
    return plant;
}

}  // namespace verdany
