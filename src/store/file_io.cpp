/*
 * Wraps POSIX calls so that a symbolic link is judged as itself and an existing file is not
 * overwritten by a move. Failures are reported in three ways: `readFile` returns a status, the
 * move returns an error code, and `writeAtomically` and `requireRealFolder` throw. `setAsideLink`
 * builds on `moveNoReplace` and turns its error into a log line.
 */
#include "store/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "base/atomic_file.h"
#include "base/log.h"

namespace verdany::file_io {

namespace fs = std::filesystem;

namespace {

// Call it straight after the failing call, before any cleanup that could change `errno`.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

}  // namespace

void writeAtomically(const fs::path& path, std::string_view bytes) {
    if (std::error_code error = writeFileAtomically(path, bytes))
        throw std::system_error(error, "scrittura di " + path.filename().string());
}

ReadResult readFile(const fs::path& path, size_t limit) {
    ReadResult result;
    // Non-blocking, so that a named pipe planted in place of a file cannot stall the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        result.error = lastError();
        // ENOTDIR counts as missing because a parent in the path is no folder, so nothing can
        // stand there. ELOOP is what O_NOFOLLOW gives for a link at the last component.
        result.status = errno == ENOENT || errno == ENOTDIR ? ReadResult::Status::missing
                        : errno == ELOOP                    ? ReadResult::Status::link
                                                            : ReadResult::Status::unreadable;
        return result;
    }
    // Zeroed so that the type test below reads a defined mode even when `fstat` fails; the error
    // is then `invalid_argument`.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = S_ISDIR(info.st_mode) ? std::make_error_code(std::errc::is_a_directory)
                                             : std::make_error_code(std::errc::invalid_argument);
        result.status = ReadResult::Status::unreadable;
        ::close(fd);
        return result;
    }
    // A file of exactly `limit` bytes still passes. `error` stays empty here, so callers have to
    // look at the status.
    if (static_cast<uint64_t>(info.st_size) > limit) {
        result.status = ReadResult::Status::tooLarge;
        ::close(fd);
        return result;
    }
    // Files are replaced by renaming, never grown in place, so the size fstat gives is the whole file.
    result.bytes.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    // One `read` may return less than asked, so the loop goes on from `filled`; a call interrupted
    // by a signal is simply repeated.
    while (filled < result.bytes.size()) {
        const ssize_t n = ::read(fd, result.bytes.data() + filled, result.bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = lastError();
            result.status = ReadResult::Status::unreadable;
            // A failed read hands back no partial content.
            result.bytes.clear();
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    // Drops the zero bytes left by the first resize if the file ended early.
    result.bytes.resize(filled);
    ::close(fd);
    result.status = ReadResult::Status::ok;
    return result;
}

std::error_code moveNoReplace(const fs::path& from, const fs::path& to) noexcept {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // Only these two codes lead to the fallback; any other, such as EEXIST, is the final answer.
    if (errno != EINVAL && errno != ENOSYS) return lastError();
    // File systems without the no-replace rename: a hard link fails on an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return lastError();
    // Until this succeeds the file has both names, so its content is never without one. On failure
    // the new name is removed again, and the error is saved first because that second `unlink` may
    // change `errno`.
    if (::unlink(from.c_str()) != 0) {
        const std::error_code error = lastError();
        ::unlink(to.c_str());
        return error;
    }
    return {};
}

bool exists(const fs::path& path) noexcept {
    struct stat info {};
    // False also when `lstat` fails for another reason, such as a parent folder that may not be
    // searched.
    return ::lstat(path.c_str(), &info) == 0;
}

bool isLink(const fs::path& path) noexcept {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Does not check that a link stands at `path`: whatever is there gets moved, so call it after
// `isLink`.
bool setAsideLink(const fs::path& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // The stamp counts whole seconds, so a second link of the same name set aside within one
    // second meets an existing name, stays put and gives false.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string name = path.filename().string();
    const std::string shown = path.parent_path().filename().string() + "/" + name;
    const std::string aside = name + "-collegamento-" + stamp;
    if (std::error_code error = moveNoReplace(path, path.parent_path() / aside)) {
        log(shown + " è un collegamento simbolico, non spostato: " + error.message());
        return false;
    }
    log(shown + " è un collegamento simbolico: spostato in " + aside);
    return true;
}

void requireRealFolder(const fs::path& folder) {
    std::error_code error;
    // The error is kept rather than thrown, since what stands at the path afterwards decides. A
    // dangling link, for example, is then reported as a link and not as a failed creation.
    fs::create_directories(folder, error);
    struct stat info {};
    // With nothing there, the creation error is preferred because it tells the cause, where
    // `lstat` would mostly say that the path is missing.
    if (::lstat(folder.c_str(), &info) != 0)
        throw std::system_error(error ? error : lastError(), "cartella " + folder.filename().string());
    if (S_ISLNK(info.st_mode))
        throw std::system_error(std::make_error_code(std::errc::too_many_symbolic_link_levels),
                                folder.filename().string() + " è un collegamento simbolico");
    if (!S_ISDIR(info.st_mode))
        throw std::system_error(std::make_error_code(std::errc::not_a_directory),
                                "cartella " + folder.filename().string());
}

}  // namespace verdany::file_io
