#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "core/growth_model.h"
#include "store/history_kind.h"
#include "store/history_writer.h"

namespace verdany {

class Plant;
class SaveFailures;
class SerialQueue;

// The recorder of one plant's history: turns a model into a history record and skips a record that
// would repeat the last one. Every field is used on the history queue only.
class PlantHistory {
public:
    // What one append did: `written` when a record was written; `failed` when writing it threw, so
    // that the same state is tried again later, with the error; `recovered` when it was written after
    // appends that failed.
    struct Appended {
        std::optional<HistoryWriter::Written> written;
        bool failed = false;
        std::error_code error;
        bool recovered = false;
    };

    explicit PlantHistory(std::filesystem::path folder) : writer(std::move(folder)) {}

    PlantHistory(const PlantHistory&) = delete;
    PlantHistory& operator=(const PlantHistory&) = delete;

    // Writes one record of `model` in the pot `pot`, unless the history is closed or the record repeats
    // the last one written: a repeat is skipped, except that a state last written as `saved` is written
    // again as a record of another kind. Of appends that fail one after another only the first is
    // logged, and the first that succeeds after them says how many failed, so that a full disk gives
    // two lines rather than one per cycle.
    Appended append(HistoryKind kind, const GrowthModel& model, const std::string& pot,
                    std::optional<CutTool> tool);
    // The same with a model nothing changes any more, which the record keeps as its last rather than a
    // copy of it.
    Appended append(HistoryKind kind, std::shared_ptr<const GrowthModel> model, const std::string& pot,
                    std::optional<CutTool> tool);

    // What the last record held. The model shares the nodes of the model recorded: between cycles the
    // plant keeps one copy of its nodes, not two, and the growth step that follows copies each chunk of
    // nodes it writes, a few per cent of its time. The writer keeps the same model as the base of its
    // next delta, so that the rest of a long-lived plant's model, its events above all, is held once.
    struct Last {
        std::shared_ptr<const GrowthModel> model;
        std::string pot;
    };

    // Whether a record of `model` in `pot` repeats the last one: the same stored text and pot id.
    bool repeats(const GrowthModel& model, const std::string& pot) const;
    // Whether a record of `kind` of `model` in `pot` is left out as a repeat of the last.
    bool skips(HistoryKind kind, const GrowthModel& model, const std::string& pot) const;

    HistoryWriter writer;
    std::optional<Last> last;  // cleared when the next record must be written whatever it holds
    std::optional<HistoryKind> lastKind;
    bool closed = false;  // the plant's folder is about to be deleted or moved away
    // Where failed and recovered appends are reported, on the main thread; none reports nowhere.
    std::weak_ptr<SaveFailures> failures;
    int64_t failedAppends = 0;  // one after another, since the last that succeeded

private:
    // The append of a record that is no repeat.
    Appended write(HistoryKind kind, std::shared_ptr<const GrowthModel> model, const std::string& pot,
                   std::optional<CutTool> tool);
};

// The name a plant's history goes by among the save failures.
std::string historyFailureName(const std::string& uid);

using HistoryDone = std::function<void(const HistoryWriter::Written&)>;
using HistoryFailed = std::function<void(std::error_code)>;

// Records a plant's model and pot in its history on the history queue. The model is copied on `work`,
// the queue that owns every model, so the copy never meets a growth step: at once when called there,
// else as a job after those already handed to `work`. `done` runs on the history queue, only when a
// record was written. A record that fails to be written marks the plant unsaved, so that the next
// save records it again, and `failed`, when given, runs on the history queue with the error. Returns at
// once.
void recordHistory(SerialQueue& work, const std::shared_ptr<Plant>& plant, HistoryKind kind,
                   std::optional<CutTool> tool = std::nullopt, HistoryDone done = nullptr,
                   HistoryFailed failed = nullptr);

}  // namespace verdany
