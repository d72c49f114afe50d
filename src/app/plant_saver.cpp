// Saving: history records of the changed plants, and the index and plant states when they changed.

#include <algorithm>
#include <chrono>
#include <set>

#include "app/app_delegate.h"
#include "base/c_format.h"
#include "base/log.h"
#include "desktop/history_queue.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/save_failures.h"
#include "platform/main_thread.h"

namespace verdany {
namespace {

// What the records of one save wrote; touched only by jobs on the history queue, one after another.
struct SaveCounters {
    int64_t bytes = 0;
    int64_t records = 0;
    // A set, so a plant whose record and state both fail counts once.
    std::set<std::string> failed;  // plants whose record or state was not written
    int64_t failedRecords = 0;
    bool indexFailed = false;
    // The first error met; later ones do not replace it.
    std::error_code error;
};

const char* const kIndexFile = "indice.json";

// The part before the slash is the plant's uid, which `reportFiles` reads back to forget plants
// that left the desk. The index's name has no slash.
std::string stateFailureName(const std::string& uid) {
    return uid + "/pianta.json";
}

}  // namespace

// `recorded` counts the plants handed over, so failed records are taken off: 3 handed over with 1
// failed gives "2 piante salvate". The second part of the line appears only when a plant or the
// index failed, and it ends with the one error kept.
std::string saveSummary(int64_t recorded, double seconds, int64_t changed, int64_t bytes,
                        const SaveShortfall& shortfall) {
    std::string line = cFormat("%lld piante salvate in %.2f s (%lld cambiate, %.1f MB)",
                               static_cast<long long>(recorded - shortfall.records), seconds,
                               static_cast<long long>(changed), static_cast<double>(bytes) / 1048576);
    if (shortfall.plants == 0 && !shortfall.index) return line;
    std::string missing;
    if (shortfall.plants > 0) missing = cFormat("%lld non salvate", static_cast<long long>(shortfall.plants));
    if (shortfall.index) missing += missing.empty() ? "indice non scritto" : ", indice non scritto";
    return line + "; " + missing + " (" + shortfall.error.message() + ")";
}

PlantSaver::PlantSaver(Services services)
    : services_(std::move(services)), failures_(std::make_shared<SaveFailures>()) {
    retry_.setInterval(static_cast<int>(retrySeconds * 1000));
    retry_.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { save(true); });
    // The retry timer follows the failures: it runs while something is failing and stops when
    // nothing is. The outer callback comes last, so `retrying()` already tells the new state when
    // it is called.
    failures_->onChanged = [this] {
        if (failures_->failing()) {
            retry_.start();
        } else {
            retry_.stop();
        }
        if (onFailuresChanged) onFailuresChanged();
    };
    // A history written again means room again: the states and the index follow at once rather than at
    // the next retry, so that what is shown reaches the store before the room may be gone again.
    failures_->onWrittenAgain = [this] {
        // Several histories may report in a row; the flag folds their reports into one save. The
        // zero delay lets the current call return first, and the flag is cleared before saving so
        // that a later report can ask for another save.
        if (retrySoon_) return;
        retrySoon_ = true;
        QTimer::singleShot(0, &retry_, [this] {
            retrySoon_ = false;
            save(true);
        });
    };
}

// Reads the live desk and so belongs to the main thread; the result holds copies that the work
// queue can keep.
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

// Takes the species from the shown view and the cycle and days from the card information, not from
// the model the work queue may be growing. The state therefore matches what the desktop shows.
PlantState PlantSaver::stateNow(const Plant& plant) {
    PlantState state;
    state.id = plant.uid;
    state.number = plant.id;
    state.name = plant.customName;
    state.species = plant.shown.view.made().species.id;
    state.cycle = plant.info().cycle;
    state.days = plant.info().days;
    state.pot = plant.pot().id;
    state.potless = plant.info().potless;
    state.onDesktop = true;
    state.created = plant.created;
    // Left unset, not set to false, for a plant that is no gift.
    if (plant.gift) state.gift = true;
    return state;
}

// Joins the index and the states into one string, as in `index[a,b]` for two plants, so a plant
// added, removed or moved in the order changes the key too.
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
        // Without a key nothing can be compared, and `save` then writes the files.
        return std::nullopt;
    }
}

// A failed state does not stop the others: each one is tried and its uid noted, but only the first
// error is kept. Runs on the work queue and touches no member, which is why it is static.
PlantSaver::FilesWritten PlantSaver::writeFiles(const PlantStore& store,
                                                const std::vector<PlantState>& states,
                                                const PlantIndex& index) {
    FilesWritten outcome;
    for (const PlantState& state : states) {
        if (const std::error_code error = store.writeState(state)) {
            outcome.failedStates.push_back(state.id);
            if (!outcome.error) outcome.error = error;
        }
    }
    // The index goes last, after the states of the plants it names have been tried.
    if (const std::error_code error = store.writeIndex(index)) {
        outcome.indexFailed = true;
        if (!outcome.error) outcome.error = error;
    }
    return outcome;
}

// Files that failed are written again by the next save, whatever changed: the key of what was last
// written, taken when the save was handed over, is dropped unless a later save took its place.
void PlantSaver::reportFiles(const FilesWritten& outcome, const std::vector<PlantState>& states,
                             const std::optional<std::string>& key) {
    SaveFailures& failures = *failures_;
    for (const PlantState& state : states) {
        const bool failed = std::find(outcome.failedStates.begin(), outcome.failedStates.end(), state.id) !=
                            outcome.failedStates.end();
        if (failed) {
            // Each failed state gets the same error, the first of the batch, as the outcome
            // carries only one.
            failures.failed(stateFailureName(state.id), outcome.error);
        } else {
            failures.written(stateFailureName(state.id));
        }
    }
    if (outcome.indexFailed) {
        failures.failed(kIndexFile, outcome.error);
    } else {
        failures.written(kIndexFile);
    }
    if ((outcome.indexFailed || !outcome.failedStates.empty()) && lastSavedFiles_ == key)
        lastSavedFiles_.reset();
    // A plant deleted or set aside while its writes failed is written no more.
    std::set<std::string> onDesk;
    for (const auto& plant : services_.desk.plants()) onDesk.insert(plant->uid);
    // For "a1/pianta.json" the uid tested is "a1". The index has no slash and is never picked, so
    // its failure stays until it is written.
    failures.forget([&onDesk](const std::string& file) {
        const size_t slash = file.find('/');
        return slash != std::string::npos && onDesk.count(file.substr(0, slash)) == 0;
    });
}

// Works in stages: the main thread takes a snapshot, the work queue starts the records and writes
// the files, the history queue adds up the counters, and the main thread learns which files
// failed.
void PlantSaver::save(bool onlyChanged) {
    // Comes before the early return, so the remaining cycle time is stored even when nothing else
    // changed.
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
        // A missing key, on either side, counts as a change. The first save therefore writes the
        // files, and so does the one after a failed write.
        writeFiles = !key || !lastSavedFiles_ || *key != *lastSavedFiles_;
    } else {
        toRecord.assign(plants.begin(), plants.end());
    }
    // Cleared at the hand-over and not after the writing, so that a change made meanwhile marks
    // the plant again for the next save.
    for (const auto& plant : toRecord) plant->unsaved = false;
    if (toRecord.empty() && !writeFiles) return;
    // Remembered before the files are written: a save asked for meanwhile compares with what is
    // already on its way and does not queue the same files twice.
    if (writeFiles) lastSavedFiles_ = key;

    // Started before the job is queued, so the logged seconds include the wait behind earlier
    // jobs.
    const auto start = std::chrono::steady_clock::now();
    auto counters = std::make_shared<SaveCounters>();
    SerialQueue& work = services_.work;
    // The job owns its data: shared pointers keep the plants alive, the states and the index are
    // moved in, and the store is copied. `this` is used only on the main thread, after the token
    // has been checked.
    work.async([this, alive = lifetime_.token(), &work, toRecord = std::move(toRecord),
                states = std::move(states), index = std::move(index), key = std::move(key),
                store = services_.store, writeFiles, counters, start]() mutable {
        for (const auto& plant : toRecord) {
            recordHistory(
                work, plant, HistoryKind::saved, std::nullopt,
                [counters](const HistoryWriter::Written& written) {
                    counters->bytes += written.currentBytes;
                    counters->records += 1;
                },
                [counters, uid = plant->uid](std::error_code error) {
                    counters->failed.insert(uid);
                    counters->failedRecords += 1;
                    if (!counters->error) counters->error = error;
                });
        }
        // The flag hides the static function of the same name, hence the qualified call below.
        if (writeFiles) {
            FilesWritten outcome = PlantSaver::writeFiles(store, states, index);
            // The summary, queued after the records, counts the files with them.
            historyQueue().async([counters, outcome] {
                counters->failed.insert(outcome.failedStates.begin(), outcome.failedStates.end());
                counters->indexFailed = outcome.indexFailed;
                if (!counters->error) counters->error = outcome.error;
            });
            // `reportFiles` touches the desk, the failures and the remembered key, all of which
            // belong to the main thread. An expired token means the saver is gone and `this` must
            // not be used.
            onMainThread([this, alive, outcome = std::move(outcome), states = std::move(states),
                          key = std::move(key)]() mutable {
                if (!alive.expired()) reportFiles(outcome, states, key);
            });
        }
        historyQueue().async([recorded = static_cast<int64_t>(toRecord.size()), counters, start] {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            log(saveSummary(recorded, seconds, counters->records, counters->bytes,
                            {.records = counters->failedRecords,
                             .plants = static_cast<int64_t>(counters->failed.size()),
                             .index = counters->indexFailed,
                             .error = counters->error}));
        });
    });
}

// Writes without comparing, but remembers the key, so the next `save(true)` skips files that are
// already the same. The plants' `unsaved` flags stay as they are, and their histories still get a
// record later.
void PlantSaver::saveIndex() {
    PlantIndex index = indexNow();
    std::vector<PlantState> states;
    for (const auto& plant : services_.desk.plants()) states.push_back(stateNow(*plant));
    std::optional<std::string> key = filesKey(index, states);
    lastSavedFiles_ = key;
    services_.work.async([this, alive = lifetime_.token(), states = std::move(states),
                          index = std::move(index), key = std::move(key), store = services_.store]() mutable {
        FilesWritten outcome = writeFiles(store, states, index);
        onMainThread([this, alive, outcome = std::move(outcome), states = std::move(states),
                      key = std::move(key)]() mutable {
            if (!alive.expired()) reportFiles(outcome, states, key);
        });
    });
}

}  // namespace verdany
