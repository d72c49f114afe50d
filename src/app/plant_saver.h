#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <QTimer>

#include "desktop/lifetime.h"
#include "store/plant_index.h"
#include "store/plant_state.h"

namespace verdany {

class Desk;
class Plant;
class PlantStore;
class PlantTime;
class SaveFailures;
class SerialQueue;

// What one save failed to write, for its summary line: the plants whose record or state was not written
// and whether the index was not, with the first error met.
struct SaveShortfall {
    int64_t records = 0;  // of the plants recorded
    int64_t plants = 0;   // whose record or state failed
    bool index = false;
    std::error_code error;
};
// The save's summary line: "N piante salvate in S s (C cambiate, M MB)", and what was not written.
std::string saveSummary(int64_t recorded, double seconds, int64_t changed, int64_t bytes,
                        const SaveShortfall& shortfall);

// Saving: history records of the changed plants, and the index and the plant states when they changed.
// Main thread; the writing runs on the work queue and the history queue. While writes fail it saves
// again every `retrySeconds`, and at once when one of them succeeds again, so that what is shown
// reaches the store soon after space comes back.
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

    static constexpr double retrySeconds = 60;
    // What failed to be written and was written again; the histories report here too.
    const SaveFailures& failures() const { return *failures_; }
    const std::shared_ptr<SaveFailures>& sharedFailures() const { return failures_; }
    // When writes start failing and when everything is written again.
    std::function<void()> onFailuresChanged;
    bool retrying() const { return retry_.isActive(); }

private:
    // Writes the states and the index on the work queue; reports the outcome on the main thread and
    // returns what failed for the summary.
    struct FilesWritten {
        std::vector<std::string> failedStates;
        bool indexFailed = false;
        std::error_code error;
    };
    static FilesWritten writeFiles(const PlantStore& store, const std::vector<PlantState>& states,
                                   const PlantIndex& index);
    void reportFiles(const FilesWritten& outcome, const std::vector<PlantState>& states,
                     const std::optional<std::string>& key);

    Services services_;
    std::optional<std::string> lastSavedFiles_;
    std::shared_ptr<SaveFailures> failures_;
    QTimer retry_;
    bool retrySoon_ = false;  // a save is on its way because a write succeeded again
    Lifetime lifetime_;
};

}  // namespace verdany
