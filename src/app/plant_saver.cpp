// Saving: history records of the changed plants, and the index and plant states when they changed.

#include <chrono>

#include "app/app_delegate.h"
#include "base/c_format.h"
#include "base/log.h"
#include "desktop/history_queue.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"

namespace verdany {
namespace {

// What the records of one save wrote; touched only by jobs on the history queue, one after another.
struct SaveCounters {
    int64_t bytes = 0;
    int64_t records = 0;
};

}  // namespace

PlantSaver::PlantSaver(Services services) : services_(std::move(services)) {}

PlantIndex PlantSaver::indexNow() const {
    const Desk& desk = services_.desk;
    PlantIndex index;
    for (const auto& plant : desk.plants()) index.desktop.push_back(plant->uid);
    if (auto chosen = desk.selected()) index.selected = chosen->uid;
    index.nextNumber = desk.nextID();
    for (const EmptyPot& pot : desk.emptyPots())
        index.pots.push_back({pot.id, pot.kind.id, pot.base.x, pot.base.y});
    index.nextPotID = desk.nextPotID();
    return index;
}

PlantState PlantSaver::stateNow(const Plant& plant) {
    PlantState state;
    state.id = plant.uid;
    state.number = plant.id;
    state.name = plant.customName;
    state.species = plant.shown.view.species.id;
    state.cycle = plant.info().cycle;
    state.days = plant.info().days;
    state.pot = plant.pot().id;
    state.potless = plant.info().potless;
    state.onDesktop = true;
    state.created = plant.created;
    if (plant.gift) state.gift = true;
    return state;
}

std::optional<std::string> PlantSaver::filesKey(const PlantIndex& index,
                                                const std::vector<PlantState>& states) {
    // The files' own encodings: equal keys mean equal files.
    try {
        std::string key = index.encode();
        key += '[';
        for (size_t i = 0; i < states.size(); ++i) {
            if (i > 0) key += ',';
            key += states[i].encode();
        }
        key += ']';
        return key;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void PlantSaver::save(bool onlyChanged) {
    services_.time.saveCycleRemaining();
    PlantIndex index = indexNow();
    const std::span<const std::shared_ptr<Plant>> plants = services_.desk.plants();
    std::vector<PlantState> states;
    for (const auto& plant : plants) states.push_back(stateNow(*plant));
    std::optional<std::string> key = filesKey(index, states);

    std::vector<std::shared_ptr<Plant>> toRecord;
    bool writeFiles = true;
    if (onlyChanged) {
        for (const auto& plant : plants) {
            if (plant->unsaved) toRecord.push_back(plant);
        }
        writeFiles = !key || !lastSavedFiles_ || *key != *lastSavedFiles_;
    } else {
        toRecord.assign(plants.begin(), plants.end());
    }
    for (const auto& plant : toRecord) plant->unsaved = false;
    if (toRecord.empty() && !writeFiles) return;
    if (writeFiles) lastSavedFiles_ = key;

    const auto start = std::chrono::steady_clock::now();
    auto counters = std::make_shared<SaveCounters>();
    SerialQueue& work = services_.work;
    work.async([&work, toRecord = std::move(toRecord), states = std::move(states), index = std::move(index),
                store = services_.store, writeFiles, counters, start] {
        for (const auto& plant : toRecord) {
            recordHistory(work, plant, HistoryKind::saved, std::nullopt,
                          [counters](const HistoryWriter::Written& written) {
                              counters->bytes += written.currentBytes;
                              counters->records += 1;
                          });
        }
        if (writeFiles) {
            for (const PlantState& state : states) store.writeState(state);
            store.writeIndex(index);
        }
        historyQueue().async([plantCount = toRecord.size(), counters, start] {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            log(cFormat("%lld piante salvate in %.2f s (%lld cambiate, %.1f MB)",
                        static_cast<long long>(plantCount), seconds,
                        static_cast<long long>(counters->records),
                        static_cast<double>(counters->bytes) / 1048576));
        });
    });
}

void PlantSaver::saveIndex() {
    PlantIndex index = indexNow();
    std::vector<PlantState> states;
    for (const auto& plant : services_.desk.plants()) states.push_back(stateNow(*plant));
    lastSavedFiles_ = filesKey(index, states);
    services_.work.async([states = std::move(states), index = std::move(index), store = services_.store] {
        for (const PlantState& state : states) store.writeState(state);
        store.writeIndex(index);
    });
}

}  // namespace verdany
