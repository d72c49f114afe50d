/*
 * Carries a log export through a chain of stages, each started on the main thread by a job at the
 * end of a queue. The plants are saved first, then the work and history queues run out, and the
 * archive is packed on a queue of its own before finish reports the result. The running_ flag
 * stays set throughout, which turns away a second export.
 */
#include "app/log_export.h"

#include "app/log_file.h"
#include "panels/guide_bubble.h"
#include "platform/localization.h"
#include "platform/main_thread.h"

namespace verdany {

LogExport::LogExport(Services services) : services_(std::move(services)) {}

LogExport::~LogExport() = default;

GuideBubble& LogExport::alertBubble() {
    if (!alert_) alert_ = std::make_unique<GuideBubble>(services_.stage);
    return *alert_;
}

void LogExport::exportLog() {
    if (running_) return;
    running_ = true;
    saveEverything();
}

void LogExport::after(SerialQueue& queue, void (LogExport::*stage)()) {
    queue.async([this, stage, alive = lifetime_.token()] {
        // The token is checked on the main thread, right before the stage runs, so an export
        // destroyed during the wait is not called.
        onMainThread([this, stage, alive] {
            if (!alive.expired()) (this->*stage)();
        });
    });
}

void LogExport::saveEverything() {
    if (services_.closePanels) services_.closePanels();
    const bool gardening = services_.endGardening && services_.endGardening();
    // Ending gardening mode has already saved every plant, so saveAll runs only when it was off
    // and the plants are loaded.
    if (!gardening && services_.plantsLoaded && services_.plantsLoaded() && services_.saveAll)
        services_.saveAll();
    drainWork();
}

void LogExport::drainWork() {
    // The save's jobs hand their history records on, so the history queue is waited for after it.
    after(services_.work, &LogExport::drainHistory);
}

void LogExport::drainHistory() {
    after(services_.history, &LogExport::makeArchive);
}

void LogExport::makeArchive() {
    // The facts and the time are taken here on the main thread; the packing job gets copies.
    const std::string info = SupportExport::supportInfo(services_.facts());
    const SupportExport::Sources sources{
        .store = services_.store, .log = services_.log.url(), .previousLog = services_.log.previousURL()};
    const auto now = services_.now();
    packing_.async([this, info, sources, now, alive = lifetime_.token()] {
        // Flushing waits for the log's queue, so it happens here, and the archive then includes
        // the lines logged so far.
        services_.log.flush();
        SupportExport::Result result = SupportExport::exportLog(sources, info, now);
        onMainThread([this, result = std::move(result), alive] {
            if (!alive.expired()) finish(result);
        });
    });
}

void LogExport::finish(const SupportExport::Result& result) {
    // Cleared before the callbacks, so that onFinished can start another export.
    running_ = false;
    if (result.ok()) {
        if (services_.reveal) services_.reveal(result.archive);
    } else {
        GuideBubble& bubble = alertBubble();
        bubble.show(localized("Non riesco a esportare il registro"), localized("Riprova tra poco."),
                    {{.title = localized("OK"), .action = [&bubble] { bubble.hide(); }}},
                    GuideBubble::Place::screen(0.55), {.compact = true});
    }
    if (onFinished) onFinished(result);
}

}  // namespace verdany
