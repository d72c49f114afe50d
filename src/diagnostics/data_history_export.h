#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "diagnostics/storia_dati.h"
#include "timelapse/frame_times.h"

namespace verdany {

// One export of a plant's data history into the file the user chose ("<plant>-dati-storia.json"): the
// plant folder is copied first, so that the document describes the history as it stood when the user
// asked, and the document is built from the copy and written atomically. The two stages run on
// different queues: the copy after every history write queued before it, the document off both queues.
// The temporary copy is removed when the export ends, whatever happened.
//
// The time-lapse panel's "Esporta storia…", shown while the developer panel shows, starts it after its
// save sheet with the frame times of the film the panel would make now.
class DataHistoryExport {
public:
    struct Request {
        std::filesystem::path plantFolder;  // in the store
        std::optional<FrameTimes> times;    // of the film the panel's choices would make
        std::filesystem::path destination;  // the file the user chose
        // Where the copy goes; the system's temporary folder when empty.
        std::filesystem::path temporaryRoot;
    };

    explicit DataHistoryExport(Request request);
    ~DataHistoryExport();
    DataHistoryExport(const DataHistoryExport&) = delete;
    DataHistoryExport& operator=(const DataHistoryExport&) = delete;

    // On the history queue, after every history write queued before: copies the plant folder to a
    // temporary folder of this export's own ("storia-<uuid>"), its folders and regular files of up to
    // 512 MiB only, leaving symbolic links, pipes and the like out. False, with `error` set and logged,
    // when the copy failed.
    bool copyFolder();

    // Off the main thread, after `copyFolder`: builds the document from the copy, writes it to the
    // destination and logs it; on failure sets `error` and logs it, and a cancel through `watch` only
    // sets `cancelled`. The copy is removed in every case. Returns whether the document was written.
    bool write(const StoriaDati::Watch& watch = {});

    // The description of what failed, for the alert; empty on success.
    const std::string& error() const { return error_; }
    bool cancelled() const { return cancelled_; }
    int64_t bytes() const { return bytes_; }
    // The temporary copy; empty until `copyFolder`.
    const std::filesystem::path& copy() const { return copy_; }

private:
    void fail(const std::string& description);
    void removeCopy();

    Request request_;
    std::filesystem::path copy_;
    std::string error_;
    bool cancelled_ = false;
    int64_t bytes_ = 0;
};

}  // namespace verdany
