#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "desktop/lifetime.h"
#include "diagnostics/support_export.h"
#include "diagnostics/support_facts.h"
#include "platform/serial_queue.h"

namespace verdany {

class GuideBubble;
class LogFile;
class PanelStage;

// The settings panel's "Esporta registro": the utility panel closes, gardening mode ends (or else every
// plant is saved), the work queue, the history queue and then the log's queue run out what they hold,
// and the support archive is made in the Downloads folder and shown selected in the file manager; a
// failure is told in a bubble. Every wait is a stage that the queue's last job hands on to the main
// thread, so the main thread keeps serving its events meanwhile. One export at a time. Main thread.
class LogExport {
public:
    struct Services {
        SerialQueue& work;
        SerialQueue& history;
        LogFile& log;
        PanelStage* stage = nullptr;
        // The store whose index and plants go into the archive.
        std::filesystem::path store;
        std::function<void()> closePanels;
        // Ends gardening mode, saving every plant, and tells whether it was on.
        std::function<bool()> endGardening;
        std::function<bool()> plantsLoaded;
        std::function<void()> saveAll;
        // What the summary tells of the application and its machine, now.
        std::function<SupportFacts()> facts;
        std::function<void(const std::filesystem::path& archive)> reveal;
        std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
    };

    explicit LogExport(Services services);
    ~LogExport();
    LogExport(const LogExport&) = delete;
    LogExport& operator=(const LogExport&) = delete;

    // Starts the export; nothing while one runs.
    void exportLog();
    bool running() const { return running_; }
    // The bubble that tells a failure, made on first use.
    GuideBubble& alertBubble();

    // The export's end, once the archive is made or has failed.
    std::function<void(const SupportExport::Result&)> onFinished;

private:
    // The stages, in order; each but the first runs on the main thread when the one before is done.
    void saveEverything();
    void drainWork();
    void drainHistory();
    void makeArchive();
    void finish(const SupportExport::Result& result);

    // Runs `stage` on the main thread once `queue` has run everything handed to it before.
    void after(SerialQueue& queue, void (LogExport::*stage)());

    Services services_;
    bool running_ = false;
    std::unique_ptr<GuideBubble> alert_;
    Lifetime lifetime_;
    // Where the log is flushed and the archive written, off the main thread.
    SerialQueue packing_{"verdany.registro.zip"};
};

}  // namespace verdany
