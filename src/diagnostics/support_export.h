#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "diagnostics/support_facts.h"

namespace verdany {

// The support export: what a person helping the user needs, in one zip archive
// "Verdany-registro-yyyyMMdd-HHmm.zip" whose one top folder has the archive's name and holds the log and
// its previous generation, the summary "informazioni.txt" and the folder "piante" with the store's index
// files and, per stored plant, its state "pianta.json" and current snapshot "attuale.json.z". Plant
// histories and thumbnails stay out, and so does anything else that lies in those folders.
//
// The settings panel's "Esporta registro" reaches it through the application's `LogExport`, which first
// saves every plant and lets the queues and the log run out.
class SupportExport {
public:
    // Where the archive's files come from.
    struct Sources {
        std::filesystem::path store;        // the plant store's folder
        std::filesystem::path log;          // "verdany.log"
        std::filesystem::path previousLog;  // "verdany.1.log"
    };

    // The archive written, or why none was.
    struct Result {
        std::filesystem::path archive;
        std::string error;
        bool ok() const { return error.empty(); }
    };

    // No file of the archive may be larger than this; a log rotates at a few megabytes and a snapshot is
    // compressed.
    static constexpr size_t maxFileBytes = size_t(512) << 20;

    SupportExport() = delete;

    // The archive in the user's Downloads folder, which is created when missing; logs "registro
    // esportato: <archive> in Download" on success.
    static Result exportLog(const Sources& sources, const std::string& info,
                            std::chrono::system_clock::time_point now);

    // Builds the archive in `destination`, replacing one of the same name (two exports within a minute).
    // It is written beside its final name and renamed into place, so a failure leaves no partial archive;
    // the failure is logged "registro: zip non preparato (<why>)". A file that does not exist is left out
    // without a word; a symbolic link where a file belongs is left out and logged, never followed.
    static Result makeSupportZip(const Sources& sources, const std::filesystem::path& destination,
                                 const std::string& info, std::chrono::system_clock::time_point now);

    // "Verdany-registro-" and the local date and time "yyyyMMdd-HHmm".
    static std::string archiveName(std::chrono::system_clock::time_point now);

    // The eight lines of "informazioni.txt", without a line feed after the last.
    static std::string supportInfo(const SupportFacts& facts);

    // The user's Downloads folder, created when missing; nothing, with the reason in `error`, when the
    // system names none or it cannot be made.
    static std::optional<std::filesystem::path> downloadsFolder(std::string& error);
};

}  // namespace verdany
