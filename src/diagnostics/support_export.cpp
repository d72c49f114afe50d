/*
 * Collects the logs, a text summary and selected files of the plant store into one zip archive. An
 * export first finds the Downloads folder, then opens a temporary file whose descriptor the zip
 * writer fills through a small packing helper. Each packing step returns false on failure, which
 * ends the run and leaves a reason behind. The temporary file is committed to its final name only
 * after the writer has closed without error. The summary text is built separately and passed in by
 * the caller.
 */
#include "diagnostics/support_export.h"

#include <ctime>
#include <system_error>
#include <vector>

#include <QStandardPaths>

#include "base/atomic_file.h"
#include "base/c_format.h"
#include "base/log.h"
#include "diagnostics/zip_writer.h"
#include "store/file_io.h"
#include "store/plant_store.h"

namespace verdany {

namespace fs = std::filesystem;

namespace {

// Gathers the archive's members under its top folder; stops at the first failure.
class Packing {
public:
    // The writer is held by reference and must outlive this object. One modification time stamps
    // every entry, whatever the dates of the source files.
    Packing(ZipWriter& zip, std::string top, std::time_t modified)
        : zip_(zip), top_(std::move(top)), modified_(modified) {}

    // A folder inside the top one; the top folder itself for an empty name.
    bool folder(const std::string& name) {
        return zip_.addFolder(name.empty() ? top_ : top_ + "/" + name, modified_);
    }
    bool text(const std::string& name, const std::string& bytes) {
        return zip_.addFile(top_ + "/" + name, bytes, modified_);
    }

    // The file at `source` as the member `name`, when it exists. Its size is capped before it is read.
    bool file(const fs::path& source, const std::string& name) {
        // The status decides whether packing goes on: a missing file or a link counts as success,
        // while an oversized or unreadable one stops the whole archive.
        file_io::ReadResult read = file_io::readFile(source, SupportExport::maxFileBytes);
        switch (read.status) {
            case file_io::ReadResult::Status::ok:
                // A failure to add the bytes sets no reason here; error() then takes the writer's
                // own.
                return text(name, read.bytes);
            case file_io::ReadResult::Status::missing:
                return true;
            case file_io::ReadResult::Status::link:
                log("registro: " + name + " è un collegamento simbolico, lasciato fuori");
                return true;
            case file_io::ReadResult::Status::tooLarge:
                return fail(name + ": oltre " + std::to_string(SupportExport::maxFileBytes) + " byte");
            case file_io::ReadResult::Status::unreadable:
                return fail("lettura di " + name + ": " + read.error.message());
        }
        return fail(name);
    }

    // Keeps the first reason and drops later ones. Returning false lets a caller record the reason
    // and stop in one statement.
    bool fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }
    std::string error() const { return error_.empty() ? zip_.error() : error_; }

private:
    ZipWriter& zip_;
    std::string top_;
    std::time_t modified_;
    std::string error_;
};

// The members in the archive's order: the logs, the summary, then the store's files.
bool pack(Packing& packing, const SupportExport::Sources& sources, const std::string& info) {
    // The two logs lie directly in the top folder under their own file names, while the store's
    // files below get fixed names.
    if (!packing.file(sources.previousLog, sources.previousLog.filename().string())) return false;
    if (!packing.file(sources.log, sources.log.filename().string())) return false;
    if (!packing.text("informazioni.txt", info)) return false;
    if (!packing.folder("piante")) return false;
    const PlantStore store(sources.store);
    if (!packing.file(store.indexURL(), "piante/indice.json")) return false;
    if (!packing.file(store.previousIndexURL(), "piante/indice.prec.json")) return false;
    for (const PlantState& state : store.allStates(false)) {
        // The store lists only folders whose names are ids; a state is checked again before its id
        // names anything.
        const std::optional<fs::path> folder = store.folder(state.id);
        // A state that fails this check is skipped, not treated as an error, so the remaining
        // plants are still packed.
        if (!PlantStore::isID(state.id) || !folder) continue;
        const std::string member = "piante/" + state.id;
        if (!packing.folder(member)) return false;
        if (!packing.file(*folder / "pianta.json", member + "/pianta.json")) return false;
        if (!packing.file(*folder / "attuale.json.z", member + "/attuale.json.z")) return false;
    }
    return true;
}

// Formats into a local buffer; strftime returns 0 when the result does not fit in 64 bytes with
// its terminator, which gives an empty string.
std::string timeText(std::chrono::system_clock::time_point when, bool local, const char* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    if (local)
        localtime_r(&seconds, &parts);
    else
        gmtime_r(&seconds, &parts);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, length);
}

std::string replacingAll(std::string text, const std::string& what, const std::string& with) {
    // An empty search text would match at every position and the loop would never end, so the text
    // is returned as it is.
    if (what.empty()) return text;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

std::string SupportExport::archiveName(std::chrono::system_clock::time_point now) {
    return "Verdany-registro-" + timeText(now, true, "%Y%m%d-%H%M");
}

SupportExport::Result SupportExport::makeSupportZip(const Sources& sources, const fs::path& destination,
                                                    const std::string& info,
                                                    std::chrono::system_clock::time_point now) {
    // The same name serves for the file, with its extension, and for the top folder inside it.
    const std::string name = archiveName(now);
    const fs::path archive = destination / (name + ".zip");
    std::string error;
    // The archive is written under a temporary name made exclusively, so that a link planted in the
    // downloads folder is never written through, and only renamed into place once whole.
    std::error_code made;
    std::optional<AtomicFile> file = AtomicFile::create(archive, made);
    if (!file) {
        error = name + ".zip: " + made.message();
    } else {
        {
            // The inner block ends the writer's life before the commit, so nothing holds the
            // borrowed descriptor when the file is renamed.
            ZipWriter zip(file->fd(), name + ".zip");
            Packing packing(zip, name, std::chrono::system_clock::to_time_t(now));
            // The order counts: the top folder is entered before its contents, and close runs only
            // once everything is packed. A writer that could not start or close is reported too,
            // because packing.error() falls back on the writer's reason.
            if (!zip.ok() || !packing.folder("") || !pack(packing, sources, info) || !zip.close())
                error = packing.error();
        }
        if (error.empty()) {
            // Renaming can still fail after a complete write; that too ends in the error branch
            // below.
            if (const std::error_code committed = file->commit())
                error = name + ".zip: " + committed.message();
        }
    }
    if (!error.empty()) {
        // A file not committed is removed when it goes.
        file.reset();
        log("registro: zip non preparato (" + error + ")");
        return {.error = error};
    }
    return {.archive = archive};
}

SupportExport::Result SupportExport::exportLog(const Sources& sources, const std::string& info,
                                               std::chrono::system_clock::time_point now) {
    std::string error;
    const std::optional<fs::path> downloads = downloadsFolder(error);
    if (!downloads) {
        // downloadsFolder only hands its reason back, so it is logged here. Failures of
        // makeSupportZip are already logged there and are not logged twice.
        log("registro: zip non preparato (" + error + ")");
        return {.error = error};
    }
    Result result = makeSupportZip(sources, *downloads, info, now);
    if (result.ok()) log("registro esportato: " + result.archive.filename().string() + " in Download");
    return result;
}

std::optional<fs::path> SupportExport::downloadsFolder(std::string& error) {
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (location.isEmpty()) {
        error = "nessuna cartella Download";
        return std::nullopt;
    }
    const fs::path folder = location.toStdString();
    std::error_code made;
    fs::create_directories(folder, made);
    // An existing folder is no error to create_directories. The check reuses the same error code,
    // so the message is the system's reason when there is one, and the fixed words when the path
    // exists but is something else.
    if (made || !fs::is_directory(folder, made)) {
        error = folder.string() + ": " + (made ? made.message() : "non è una cartella");
        return std::nullopt;
    }
    return folder;
}

std::string SupportExport::supportInfo(const SupportFacts& facts) {
    std::string screens;
    for (const SupportFacts::Screen& screen : facts.screens) {
        if (!screens.empty()) screens += "; ";
        screens += cFormat("%.0f × %.0f pt, scala %.0f", screen.width, screen.height, screen.scale);
    }
    const auto yes = [](bool on) { return std::string(on ? "sì" : "no"); };
    // The date is formatted in UTC, which is what makes the literal +0000 true, whereas the
    // archive's name uses local time. The home folder in the program's path is shortened, so
    // /home/u/app with home /home/u reads ~/app; an empty home leaves the path whole.
    const std::vector<std::string> lines{
        "Verdany " + facts.version,
        "Sistema " + facts.system,
        "Computer " + facts.machine,
        "Schermi: " + screens,
        cFormat("Piante sulla Scrivania: %lld; vasi vuoti: %lld", (long long)facts.desktopPlants,
                (long long)facts.emptyPots),
        "Luce dalle icone: " + yes(facts.finderIcons) + "; avvio al login: " + yes(facts.loginItem),
        "App in: " + replacingAll(facts.program.string(), facts.home, "~"),
        "Data: " + timeText(facts.date, false, "%Y-%m-%d %H:%M:%S +0000"),
    };
    // Starting from the first line puts line feeds only between lines; the list is fixed and never
    // empty, so front() is valid.
    std::string text = lines.front();
    for (size_t i = 1; i < lines.size(); ++i) text += "\n" + lines[i];
    return text;
}

}  // namespace verdany
