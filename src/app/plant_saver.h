#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/plant_index.h"
#include "store/plant_state.h"

namespace verdany {

class Desk;
class Plant;
class PlantStore;
class PlantTime;
class SerialQueue;

// Saving: history records of the changed plants, and the index and the plant states when they changed.
// Main thread; the writing runs on the work queue and the history queue.
class PlantSaver {
public:
    struct Services {
        const PlantStore& store;
        const Desk& desk;
        PlantTime& time;
        SerialQueue& work;
    };
    explicit PlantSaver(Services services);

    // The index and the state of a plant as the desktop stands now.
    PlantIndex indexNow() const;
    static PlantState stateNow(const Plant& plant);
    // The bytes that tell whether the index and the states changed since the last write; none when
    // either cannot be encoded.
    static std::optional<std::string> filesKey(const PlantIndex& index,
                                               const std::vector<PlantState>& states);
    // Records the changed plants (all of them without `onlyChanged`) in their histories and writes the
    // index and the states when they changed (always without `onlyChanged`), off the main thread.
    void save(bool onlyChanged);
    // Writes the index and every state on the work queue, without history records.
    void saveIndex();

private:
    Services services_;
    std::optional<std::string> lastSavedFiles_;
};

}  // namespace verdany
