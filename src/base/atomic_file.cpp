/*
 * Replaces files by writing a temporary one in the target's folder and renaming it over the
 * target, and sweeps up temporaries that were left behind. AtomicFile owns the descriptor and the
 * temporary name: create sets both, the caller writes to the descriptor, and commit or drop gives
 * them up. writeFileAtomically runs that sequence for bytes already in memory.
 * removeStaleTemporaries finds leftovers by parsing names back into the form atomicTemporaryName
 * builds.
 */
#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <random>
#include <string>

namespace verdany {
namespace {

namespace fs = std::filesystem;

// Call it straight after the failing call, before anything else can change errno.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

// One write may take only part of the bytes: if the first of 10 takes 6, the loop goes on at
// offset 6 with 4 left. A call interrupted by a signal before writing anything is repeated.
std::error_code writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return {};
}

// A serial that no other writer of this process takes, salted so that a reused pid of an earlier
// process that crashed does not meet its leftovers.
unsigned long long nextSerial() {
    static std::atomic<unsigned long long> counter{0};
    // XOR with a salt fixed for the process keeps different counts different, and the shift leaves
    // the low 20 bits to the counter alone.
    static const unsigned long long salt = std::random_device{}();
    return counter.fetch_add(1) ^ (salt << 20);
}

// Best effort: by now the rename has happened, so a failure here is not reported.
void syncFolder(const fs::path& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

}  // namespace

// Uses only the last component, so the caller adds the folder: "store/a.json" with pid 41 and
// serial 7 gives ".a.json.41-7.tmp".
std::string atomicTemporaryName(const fs::path& path, long pid, unsigned long long serial) {
    std::string name = ".";
    name += path.filename().string();
    name += '.';
    name += std::to_string(pid);
    name += '-';
    name += std::to_string(serial);
    name += ".tmp";
    return name;
}

namespace {

bool decimal(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::chrono::system_clock::time_point modified(const struct stat& info) {
    using namespace std::chrono;
    return system_clock::time_point(duration_cast<system_clock::duration>(seconds(info.st_mtim.tv_sec) +
                                                                          nanoseconds(info.st_mtim.tv_nsec)));
}

}  // namespace

bool isAtomicTemporaryName(std::string_view name) {
    constexpr std::string_view suffix = ".tmp";
    // The shortest accepted name has 10 characters, such as ".a.1-2.tmp"; the check also keeps the
    // substr arithmetic below from wrapping around.
    if (name.size() < 1 + 1 + 1 + 3 + suffix.size() || name.front() != '.') return false;
    if (name.substr(name.size() - suffix.size()) != suffix) return false;
    const std::string_view rest = name.substr(1, name.size() - 1 - suffix.size());  // "<file>.<pid>-<n>"
    // The last dot is the separator because the file name may hold dots itself: "a.json.41-7"
    // splits into "a.json" and "41-7".
    const size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view numbers = rest.substr(dot + 1);
    const size_t dash = numbers.find('-');
    if (dash == std::string_view::npos) return false;
    return decimal(numbers.substr(0, dash)) && decimal(numbers.substr(dash + 1));
}

std::vector<std::string> removeStaleTemporaries(const fs::path& folder,
                                                std::chrono::system_clock::time_point olderThan) {
    std::vector<std::string> removed;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return removed;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string name = it->path().filename().string();
        if (!isAtomicTemporaryName(name)) continue;
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a matching name is not a regular
        // file here and stays.
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (!(modified(info) < olderThan)) continue;
        if (::unlink(it->path().c_str()) == 0) removed.push_back(name);
    }
    // Directory order is unspecified; sorting makes the result predictable.
    std::sort(removed.begin(), removed.end());
    return removed;
}

std::optional<AtomicFile> AtomicFile::create(const fs::path& path, std::error_code& error,
                                             const AtomicWriteOptions& options) noexcept {
    try {
        error.clear();
        // A bare file name has an empty parent and means the current folder. The temporary must
        // share the target's folder because rename cannot cross file systems.
        const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
        for (int attempt = 0; attempt < 16; ++attempt) {
            fs::path temporary = folder / atomicTemporaryName(path, ::getpid(), nextSerial());
            // O_EXCL fails on anything standing at the name, a link included, so nothing is written
            // through a name planted in advance.
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  static_cast<mode_t>(options.permissions));
            if (fd >= 0) return AtomicFile(path, std::move(temporary), fd);
            // Only a name already taken is worth another serial; other errors would most likely
            // repeat, so they end the attempts at once.
            if (errno != EEXIST) {
                error = lastError();
                return std::nullopt;
            }
        }
        error = std::make_error_code(std::errc::file_exists);
    } catch (const std::bad_alloc&) {
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    return std::nullopt;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::move(other.temporary_)), fd_(other.fd_) {
    // Ownership has to leave the source, or its destructor would close this descriptor and delete
    // this temporary file. The path is cleared explicitly because a moved-from path has an
    // unspecified value.
    other.fd_ = -1;
    other.temporary_.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        // Discards the uncommitted file held so far; without the self-assignment check this would
        // delete the very file being kept.
        drop();
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        fd_ = other.fd_;
        other.fd_ = -1;
        other.temporary_.clear();
    }
    return *this;
}

AtomicFile::~AtomicFile() {
    drop();
}

// Resets both members, so repeated calls and calls after a commit do nothing.
void AtomicFile::drop() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

std::error_code AtomicFile::commit() noexcept {
    if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    std::error_code error;
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (::fsync(fd_) != 0) error = lastError();
    if (::close(fd_) != 0 && !error) error = lastError();
    // Cleared even when close failed, so that drop does not close a descriptor number that may
    // already belong to another file.
    fd_ = -1;
    if (!error && ::rename(temporary_.c_str(), path_.c_str()) != 0) error = lastError();
    if (error) {
        drop();
        return error;
    }
    // The temporary name no longer exists after the rename; clearing it keeps the destructor from
    // unlinking anything.
    temporary_.clear();
    syncFolder(path_.parent_path().empty() ? fs::path(".") : path_.parent_path());
    return {};
}

std::error_code writeFileAtomically(const fs::path& path, std::string_view bytes,
                                    const AtomicWriteOptions& options) noexcept {
    std::error_code error;
    std::optional<AtomicFile> file = AtomicFile::create(path, error, options);
    if (!file) return error;
    error = writeAll(file->fd(), bytes);
    // Leaving here destroys the uncommitted file, which closes and removes the temporary.
    if (error) return error;
    return file->commit();
}

}  // namespace verdany
