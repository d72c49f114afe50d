#include "palette/aside_plants.h"

#include <algorithm>
#include <limits>

#include "base/log.h"
#include "core/species.h"
#include "desktop/desk.h"
#include "desktop/plant.h"
#include "platform/localization.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "pots/pot_kind.h"
#include "store/plant_store.h"

namespace verdany {

AsidePlants::AsidePlants(Services services) : services_(std::move(services)) {}

std::vector<PlantState> AsidePlants::setAside(std::vector<PlantState> states,
                                              std::span<const std::string> desktopIDs) {
    std::erase_if(states, [&](const PlantState& s) {
        return s.onDesktop || std::find(desktopIDs.begin(), desktopIDs.end(), s.id) != desktopIDs.end();
    });
    const auto since = [](const PlantState& s) {
        return s.asideSince.value_or(-std::numeric_limits<double>::infinity());
    };
    std::stable_sort(states.begin(), states.end(),
                     [&](const PlantState& a, const PlantState& b) { return since(a) > since(b); });
    return states;
}

std::vector<PlantState> AsidePlants::list() const {
    std::vector<std::string> ids;
    for (const auto& plant : services_.desk.plants()) ids.push_back(plant->uid);
    return setAside(services_.store.allStates(false), ids);
}

std::string AsidePlants::speciesName(const PlantState& state) {
    if (const std::optional<Species> species = Species::preset(state.species))
        return localized(species->name);
    return state.species;
}

std::string AsidePlants::potText(const PlantState& state) {
    if (state.potless.value_or(false)) return localized("Senza vaso");
    return localized(PotKind::find(state.pot).value_or(PotKind::standard()).detail);
}

std::optional<std::filesystem::path> AsidePlants::thumbnailURL(const PlantState& state) const {
    return services_.store.thumbnailURL(state.id);
}

std::string AsidePlants::shownName(const PlantState& state) {
    return state.name ? *state.name : speciesName(state) + " " + std::to_string(state.number);
}

std::vector<PlantNames::Named> AsidePlants::desktopNames() const {
    std::vector<PlantNames::Named> names;
    for (const auto& plant : services_.desk.plants()) names.push_back({plant->id, plant->shownName()});
    return names;
}

std::vector<PlantNames::Named> AsidePlants::asideNames() const {
    std::vector<PlantNames::Named> names;
    for (const PlantState& state : list()) names.push_back({state.number, shownName(state)});
    return names;
}

std::optional<std::string> AsidePlants::nameTaken(const std::string& name, int64_t except) const {
    return PlantNames::taken(name, except, desktopNames(), asideNames());
}

std::optional<std::string> AsidePlants::rename(Plant& plant, const std::string& text) {
    const std::vector<PlantNames::Named> desktop = desktopNames();
    const std::vector<PlantNames::Named> aside = asideNames();
    const PlantNames::Rename outcome = PlantNames::rename({.text = text,
                                                           .customName = plant.customName,
                                                           .defaultName = plant.defaultName(),
                                                           .number = plant.id,
                                                           .desktop = desktop,
                                                           .aside = aside});
    if (!outcome.changes) return outcome.refusal;
    const std::string before = plant.shownName();
    plant.customName = outcome.customName;
    log(before + " rinominata: " + plant.shownName());
    if (services_.saveIndex) services_.saveIndex();
    if (services_.refreshGarden) services_.refreshGarden();
    return std::nullopt;
}

void AsidePlants::deleteAside(const PlantState& state, std::function<void()> done) {
    const PlantStore& store = services_.store;
    SerialQueue& history = services_.history;
    const std::string id = state.id;
    const std::string name = shownName(state);
    // Work queue, then history queue, then the folder: each hop runs after everything queued before it.
    services_.work.async([&store, &history, id, name, done = std::move(done)]() mutable {
        history.async([&store, id, name, done = std::move(done)]() mutable {
            store.deleteFolder(id);
            onMainThread([id, name, done = std::move(done)] {
                log(name + " eliminata (era messa da parte), cartella " + id + " cancellata");
                if (done) done();
            });
        });
    });
}

}  // namespace verdany
