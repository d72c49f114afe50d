#include "diagnostics/data_history_export.h"

#include <chrono>
#include <system_error>

#include <QUuid>

#include "base/c_format.h"
#include "base/log.h"
#include "store/file_io.h"
#include "timelapse/time_lapse_error.h"

namespace verdany {

namespace fs = std::filesystem;

DataHistoryExport::DataHistoryExport(Request request) : request_(std::move(request)) {}

DataHistoryExport::~DataHistoryExport() {
    removeCopy();
}

bool DataHistoryExport::copyFolder() {
    std::error_code error;
    fs::path root = request_.temporaryRoot.empty() ? fs::temp_directory_path(error) : request_.temporaryRoot;
    if (error) {
        fail("cartella temporanea: " + error.message());
        return false;
    }
    // A plant folder that is a link would lead the copy out of the store.
    if (file_io::isLink(request_.plantFolder) || !fs::is_directory(request_.plantFolder, error)) {
        fail(request_.plantFolder.filename().string() + ": cartella della pianta non trovata");
        return false;
    }
    copy_ = root / ("storia-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
    fs::create_directories(copy_, error);
    if (!error)
        fs::copy(request_.plantFolder, copy_, fs::copy_options::recursive | fs::copy_options::skip_symlinks,
                 error);
    if (error) {
        fail("copia di " + request_.plantFolder.filename().string() + ": " + error.message());
        removeCopy();
        return false;
    }
    return true;
}

bool DataHistoryExport::write(const StoriaDati::Watch& watch) {
    const auto start = std::chrono::steady_clock::now();
    bool written = false;
    try {
        if (copy_.empty()) throw StoriaDati::Corrupt("la cartella della pianta non è stata copiata");
        const std::string document = StoriaDati::make(copy_, request_.times, watch);
        file_io::writeAtomically(request_.destination, document);
        bytes_ = int64_t(document.size());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        log(cFormat("storia esportata in %s (%.0f KB, %.1f s)", request_.destination.c_str(),
                    double(bytes_) / 1024, seconds));
        written = true;
    } catch (const TimeLapseError& stopped) {
        if (stopped.kind() == TimeLapseError::Kind::cancelled)
            cancelled_ = true;
        else
            fail(stopped.what());
    } catch (const std::exception& failure) {
        fail(failure.what());
    }
    removeCopy();
    return written;
}

void DataHistoryExport::fail(const std::string& description) {
    error_ = description;
    log("storia non esportata: " + description);
}

void DataHistoryExport::removeCopy() {
    if (copy_.empty()) return;
    std::error_code ignored;
    fs::remove_all(copy_, ignored);
    copy_.clear();
}

}  // namespace verdany
