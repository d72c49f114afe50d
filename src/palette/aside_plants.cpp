/*
 * Moves plants between the desk and the store, and lists, renames and deletes the stored ones. No
 * list is kept here: each call works it out from the store's states and the desk's plants. Putting
 * aside and deleting hand their file work to the serial queues and come back to the main thread
 * for the callbacks, while taking out makes its checks and calls in order on the calling thread.
 * Queued jobs hold references to the store and the queues, so these must outlive them.
 */
#include "palette/aside_plants.h"

#include <algorithm>
#include <limits>

#include <QApplication>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/stored_thumbnail.h"
#include "garden/holding.h"
#include "platform/localization.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "pots/pot_kind.h"
#include "store/plant_store.h"

namespace verdany {

AsidePlants::AsidePlants(Services services) : services_(std::move(services)) {}

// Both tests are needed: a plant just taken out is on the desk while its stored state may still
// carry the flag written when it was put aside, and the id keeps it from being listed twice.
std::vector<PlantState> AsidePlants::setAside(std::vector<PlantState> states,
                                              std::span<const std::string> desktopIDs) {
    std::erase_if(states, [&](const PlantState& s) {
        return s.onDesktop || std::find(desktopIDs.begin(), desktopIDs.end(), s.id) != desktopIDs.end();
    });
    // A state without a date counts as older than any other. Dates 50, none and 90 come out as 90,
    // 50, none; equal ones keep the store's order.
    const auto since = [](const PlantState& s) {
        return s.asideSince.value_or(-std::numeric_limits<double>::infinity());
    };
    std::stable_sort(states.begin(), states.end(),
                     [&](const PlantState& a, const PlantState& b) { return since(a) > since(b); });
    return states;
}

// The desk's string uid is what matches a stored state's id; the numeric id serves the names and
// the selection.
std::vector<PlantState> AsidePlants::list() const {
    std::vector<std::string> ids;
    for (const auto& plant : services_.desk.plants()) ids.push_back(plant->uid);
    return setAside(services_.store.allStates(false), ids);
}

std::string AsidePlants::speciesName(const PlantState& state) {
    return storedSpeciesName(state);
}

// A state that does not say whether it is potless counts as potted.
std::string AsidePlants::potText(const PlantState& state) {
    if (state.potless.value_or(false)) return localized("Senza vaso");
    return localized(PotKind::find(state.pot).value_or(PotKind::standard()).detail);
}

std::optional<std::filesystem::path> AsidePlants::thumbnailURL(const PlantState& state) const {
    return services_.store.thumbnailURL(state.id);
}

std::string AsidePlants::shownName(const PlantState& state) {
    return storedShownName(state);
}

std::vector<PlantNames::Named> AsidePlants::desktopNames() const {
    std::vector<PlantNames::Named> names;
    for (const auto& plant : services_.desk.plants()) names.push_back({plant->id, plant->shownName()});
    return names;
}

// Goes through list(), so every name check reads the stored states anew.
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
    // Covers both a refused name and one that changes nothing; in the second case the refusal is
    // empty and the caller sees success.
    if (!outcome.changes) return outcome.refusal;
    // Taken before the assignment, after which shownName would give the new name for both halves
    // of the log line.
    const std::string before = plant.shownName();
    plant.customName = outcome.customName;
    log(before + " rinominata: " + plant.shownName());
    if (services_.saveIndex) services_.saveIndex();
    if (services_.refreshGarden) services_.refreshGarden();
    return std::nullopt;
}

// The state and the pot are read here on the main thread, and the plant leaves the desk as soon as
// the job is queued, without waiting for the files. The job's shared pointer keeps the plant alive
// until its record, thumbnail and state are done.
void AsidePlants::putAside(const std::shared_ptr<Plant>& plant, std::function<void()> done) {
    if (services_.mayLeave && !services_.mayLeave(*plant)) return;
    PlantState state = services_.stateNow(*plant);
    state.onDesktop = false;
    state.asideSince = services_.clock();
    const std::optional<PotKind> pot = thumbnailPot(*plant);
    // Named references let the job capture the queue and the store themselves instead of this
    // object.
    SerialQueue& work = services_.work;
    const PlantStore& store = services_.store;
    // In the queue's order: the record copies the model first, then the thumbnail and the state are
    // written, then the shelf shows the plant.
    work.async([&work, &store, plant, state = std::move(state), pot, reload = services_.reloadShelf,
                done = std::move(done)]() mutable {
        recordHistory(work, plant, HistoryKind::saved);
        // An undo queued just before (a take-out into a pot) may have changed the pot after the card
        // was read; the model the queue owns says how the plant stands now.
        const bool potless = plant->growth.model.potless;
        state.potless = potless;
        // Without a picture the state is still written, so the plant is not lost from the list.
        if (const std::optional<QByteArray> png = storedThumbnail(*plant, potless ? std::nullopt : pot))
            writeThumbnail(store, state.id, *png);
        store.writeState(state);
        // The shelf is refilled before done runs, so done finds the plant already there.
        onMainThread([reload = std::move(reload), done = std::move(done)] {
            if (reload) reload();
            if (done) done();
        });
    });
    // The day shown is half the model's count: 14 days in the model read as day 7.
    log(plant->shownName() + " messa da parte (giorno " + std::to_string(plant->info().days / 2) + ")");
    if (services_.removePlant) services_.removePlant(*plant);
}

// A removed first node still stands in the vector with its width, so an empty check alone would
// not do.
double AsidePlants::trunkWidth(const GrowthModel& model) {
    if (model.nodes.empty() || model.nodes[0].removed) return 0;
    return model.nodes[0].width;
}

// Both refusals come before the desk is touched: a plant that does not load or fit leaves desk,
// selection and undo as they were, and the loaded copy is simply dropped.
bool AsidePlants::takeOut(const PlantState& state, Point at, std::optional<EmptyPot> into) {
    // Loading.
    std::shared_ptr<Plant> plant = services_.loadPlant ? services_.loadPlant(state, at) : nullptr;
    if (!plant) {
        QApplication::beep();
        return false;
    }
    // The trunk's fit, while no queue has the new model yet.
    const GrowthModel& model = plant->growth.model;
    if (into) {
        const double trunk = trunkWidth(model);
        // A trunk exactly as wide as the limit fits. With a limit of 12, a trunk of 12 passes and
        // 12.4 is refused, though the log rounds it to 12.
        if (trunk > into->kind.maxTrunk) {
            QApplication::beep();
            log(cFormat("%s: il tronco (%.0f pt) non ci sta nel vaso %s", plant->shownName().c_str(), trunk,
                        into->kind.name.c_str()));
            return false;
        }
    }
    // Built here because it reads the model, which the light pass and the first scene below hand
    // to the work queue.
    const std::string text =
        cFormat("%s di nuovo sulla Scrivania (giorno %lld) a %.0f, %.0f", plant->shownName().c_str(),
                static_cast<long long>(model.days / 2), at.x, at.y);
    // Onto the desk, in front and selected.
    Desk& desk = services_.desk;
    desk.add(plant);
    desk.select(plant->id);
    // Its light, then its first scene with a renderer of its own, on the work queue in that order.
    if (services_.lightNewPlant) services_.lightNewPlant(plant);
    if (services_.showPlant) services_.showPlant(plant, text);
    if (services_.restack) services_.restack();
    // Undo, as one step with the repot when it goes into a pot: out of the pot, then set aside.
    if (services_.pushUndo) services_.pushUndo({GardenAction::TakeOut{.plant = plant->id}});
    // The grouping counts back two entries, the take-out pushed above and the repot's own, so
    // nothing else may be pushed between them.
    if (into && services_.repot) {
        services_.repot(plant, into->id);
        if (services_.groupUndo) services_.groupUndo(2);
    }
    if (services_.saveIndex) services_.saveIndex();
    return true;
}

void AsidePlants::deleteAside(const PlantState& state, std::function<void()> done) {
    const PlantStore& store = services_.store;
    SerialQueue& history = services_.history;
    // Copies, because the jobs may run after the caller's state is gone.
    const std::string id = state.id;
    const std::string name = shownName(state);
    // Work queue, then history queue, then the folder: each hop runs after everything queued before it.
    services_.work.async([&store, &history, id, name, done = std::move(done)]() mutable {
        // Queued from inside the work job, not beside it: history jobs that earlier work jobs add
        // are then already in line, and the folder goes after them.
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
