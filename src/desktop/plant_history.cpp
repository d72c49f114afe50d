/*
 * Carries a plant's state from its live model to its history folder across three queues. The model
 * is copied on the work queue, the copy is compared and written on the history queue, and failures
 * and recoveries are reported on the main thread. The last record, its kind and the count of
 * failed appends decide what the next append does, and they change only when a write is attempted.
 */
#include "desktop/plant_history.h"

#include <chrono>
#include <exception>

#include "base/c_format.h"
#include "base/log.h"
#include "core/growth_model.h"
#include "core/stored_text.h"
#include "desktop/history_queue.h"
#include "desktop/plant.h"
#include "desktop/save_failures.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "store/reference_date.h"

namespace verdany {

// Without a last record nothing counts as a repeat, so a plant's first record goes through.
bool PlantHistory::repeats(const GrowthModel& model, const std::string& pot) const {
    return last && last->pot == pot && stored_text::sameText(*last->model, model);
}

PlantHistory::Appended PlantHistory::append(HistoryKind kind, const GrowthModel& model,
                                            const std::string& pot, std::optional<CutTool> tool) {
    // The repeat test comes before the copy, so a skipped record costs no copy of the model.
    if (closed || skips(kind, model, pot)) return {};
    return write(kind, std::make_shared<const GrowthModel>(GrowthModel::copying(model)), pot, tool);
}

// For one unchanged state, `start` followed by `saved` skips the second, while `saved` followed by
// `start` writes both. A skip leaves `lastKind` as it was, so it names the last record written,
// not the last one asked for.
bool PlantHistory::skips(HistoryKind kind, const GrowthModel& model, const std::string& pot) const {
    // A saved record writes only the current state, so the same state still goes into the numbered
    // history when it comes as a record of another kind.
    return repeats(model, pot) && (kind == HistoryKind::saved || lastKind != HistoryKind::saved);
}

PlantHistory::Appended PlantHistory::append(HistoryKind kind, std::shared_ptr<const GrowthModel> model,
                                            const std::string& pot, std::optional<CutTool> tool) {
    if (closed || skips(kind, *model, pot)) return {};
    return write(kind, std::move(model), pot, tool);
}

PlantHistory::Appended PlantHistory::write(HistoryKind kind, std::shared_ptr<const GrowthModel> model,
                                           const std::string& pot, std::optional<CutTool> tool) {
    const std::string name = writer.folder().filename().string();
    std::error_code code;
    std::string problem;
    try {
        HistoryWriter::Written written = writer.append(kind, model, pot, tool, referenceNow());
        // Reached only when the writer has not thrown. A failed append therefore leaves the old
        // `last` in place, and the same state is not taken for a repeat when it is tried again.
        last = Last{std::move(model), pot};
        lastKind = kind;
        // Must be read before the counter goes back to 0 below.
        const bool recovered = failedAppends > 0;
        if (recovered)
            log(cFormat("storia di nuovo scritta (%s, %s) dopo %lld scritture non riuscite", name.c_str(),
                        toString(kind), static_cast<long long>(failedAppends)));
        failedAppends = 0;
        return {.written = written, .recovered = recovered};
    } catch (const nlohmann::json::type_error&) {
        // A model that has no JSON text is no record.
        return {};
    } catch (const std::system_error& error) {
        // `system_error` is itself a `std::exception`, so its handler has to come first or the
        // real error code would be replaced by the general `io_error`.
        code = error.code();
        problem = error.what();
    } catch (const std::exception& error) {
        code = std::make_error_code(std::errc::io_error);
        problem = error.what();
    }
    // The old count is tested and then raised: three failures in a row log one line here, and the
    // next success reports 3.
    if (failedAppends++ == 0)
        log("storia non scritta (" + name + ", " + toString(kind) + "): " + problem +
            "; riprovo a ogni ciclo e a ogni salvataggio");
    return {.failed = true, .error = code};
}

std::string historyFailureName(const std::string& uid) {
    return uid + "/storia";
}

namespace {

// The history-queue half of a record: the copy is already taken.
void recordCopy(const std::shared_ptr<Plant>& plant, std::shared_ptr<const GrowthModel> model,
                std::string pot, HistoryKind kind, std::optional<CutTool> tool, HistoryDone done,
                HistoryFailed failed) {
    // The job shares ownership of the history but holds the plant weakly, so a queued record is
    // still written when the plant object is gone by then.
    historyQueue().async([history = plant->history, owner = std::weak_ptr<Plant>(plant), uid = plant->uid,
                          model = std::move(model), pot = std::move(pot), kind, tool, done = std::move(done),
                          failed = std::move(failed)] {
        const auto start = std::chrono::steady_clock::now();
        PlantHistory::Appended appended = history->append(kind, model, pot, tool);
        if (appended.failed) {
            // The plant's flag and the failure list are touched on the main thread, and each is
            // looked up there because either may have gone since. The failure is reported by uid
            // even without the plant.
            onMainThread([owner, reports = history->failures, uid, error = appended.error] {
                if (auto plant = owner.lock()) plant->unsaved = true;
                if (auto failures = reports.lock()) failures->failed(historyFailureName(uid), error);
            });
            if (failed) failed(appended.error);
            return;
        }
        if (appended.recovered) {
            onMainThread([reports = history->failures, uid] {
                if (auto failures = reports.lock()) failures->written(historyFailureName(uid));
            });
        }
        // Nothing was written and nothing failed: the history is closed, the state is a repeat, or
        // the model has no JSON text. `done` is not called.
        if (!appended.written) return;
        const HistoryWriter::Written& written = *appended.written;
        if (kind != HistoryKind::saved) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            log(cFormat("storia %s: %s %lld (ciclo %lld), %s %.0f KB in %.0f ms", uid.c_str(), toString(kind),
                        static_cast<long long>(written.seq), static_cast<long long>(model->cycle),
                        written.delta ? "cambiamenti" : "completo", static_cast<double>(written.bytes) / 1024,
                        ms));
        }
        if (done) done(written);
    });
}

}  // namespace

void recordHistory(SerialQueue& work, const std::shared_ptr<Plant>& plant, HistoryKind kind,
                   std::optional<CutTool> tool, HistoryDone done, HistoryFailed failed) {
    // The model and the pot id are both read when this runs, not when the record is asked for, so
    // the two belong to the same moment. It is `mutable` so that the callbacks can be moved on.
    auto take = [plant, kind, tool, done = std::move(done), failed = std::move(failed)]() mutable {
        auto copy = std::make_shared<const GrowthModel>(GrowthModel::copying(plant->growth.model));
        recordCopy(plant, std::move(copy), plant->pot().id, kind, tool, std::move(done), std::move(failed));
    };
    // A caller already on the work queue, such as an edit, gets the copy of the state as it is
    // right now; queueing it would let jobs already waiting change the model first.
    if (work.isCurrent()) {
        take();
    } else {
        work.async(std::move(take));
    }
}

}  // namespace verdany
