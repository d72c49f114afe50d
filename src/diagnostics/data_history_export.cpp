#include "diagnostics/data_history_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <vector>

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

namespace {

// The most one file of a plant folder may hold to be copied: far past the largest record the store
// writes, below what would fill the temporary folder with one file.
constexpr int64_t kMostCopiedBytes = int64_t{512} << 20;
// Folders below the plant folder: "storia" is the only one the store makes.
constexpr int kDeepestFolder = 4;

// Copies the regular file `from` to the new file `to` in pieces; false, with `why`, when `from` is no
// regular file (a pipe, a device, a link: opened without blocking and never followed) or too large,
// or when the copy fails.
bool copyRegularFile(const fs::path& from, const fs::path& to, std::string& why) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) {
        why = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMostCopiedBytes) {
        why = S_ISREG(info.st_mode) ? "oltre " + std::to_string(kMostCopiedBytes) + " byte" : "non è un file";
        ::close(in);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        why = std::error_code(errno, std::generic_category()).message();
        ::close(in);
        return false;
    }
    std::vector<char> block(size_t{1} << 20);
    int64_t copied = 0;
    bool ok = true;
    while (ok) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        copied += n;
        // A file that grows while it is copied stops at the cap.
        if (copied > kMostCopiedBytes) {
            ok = false;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, block.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            if (ok) done += w;
        }
    }
    if (!ok)
        why = copied > kMostCopiedBytes ? "cresciuto oltre il limite" : "lettura o scrittura non riuscita";
    ::close(in);
    if (::close(out) != 0) ok = false;
    return ok;
}

// Copies the folder `from` into the existing folder `to`: folders and regular files only, so that a
// link cannot lead out of the store and a pipe cannot stall the copy; whatever else stands there is
// left out and logged. False, with `error` set, when a folder cannot be made or a file fails to copy.
bool copyTree(const fs::path& from, const fs::path& to, int depth, std::error_code& error) {
    fs::directory_iterator it(from, error);
    if (error) return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return false;
        std::error_code typeError;
        const fs::file_type type = it->symlink_status(typeError).type();
        const fs::path target = to / it->path().filename();
        if (type == fs::file_type::directory && depth < kDeepestFolder) {
            if (!fs::create_directory(target, error) || !copyTree(it->path(), target, depth + 1, error))
                return false;
        } else if (type == fs::file_type::regular) {
            std::string why;
            if (!copyRegularFile(it->path(), target, why))
                log("storia: " + it->path().filename().string() + " lasciato fuori dalla copia (" + why +
                    ")");
        } else {
            log("storia: " + it->path().filename().string() + " lasciato fuori dalla copia (non è un file)");
        }
    }
    return true;
}

}  // namespace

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
    if (!error) copyTree(request_.plantFolder, copy_, 0, error);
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
