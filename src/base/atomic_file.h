#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace verdany {

struct AtomicWriteOptions {
    // Permissions of a new file before the process's umask; the settings ask for 0600.
    unsigned permissions = 0666;
};

// A new file written in place of `path` by the rules of `writeFileAtomically`, for writers that stream
// what they write: a temporary file beside it is created exclusively under a name of its own (so a
// link or a file planted at that name is never written through), and `commit` puts it in place. A file
// dropped before its commit is removed.
class AtomicFile {
public:
    // The temporary file for `path`, open for writing; none, with `error` set, when it cannot be made.
    static std::optional<AtomicFile> create(const std::filesystem::path& path, std::error_code& error,
                                            const AtomicWriteOptions& options = {}) noexcept;

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // The descriptor to write to; -1 once committed.
    int fd() const { return fd_; }
    const std::filesystem::path& temporary() const { return temporary_; }
    // Synchronises the file, renames it over `path` and synchronises the folder. On failure the file
    // at `path` is untouched and the temporary file is removed.
    std::error_code commit() noexcept;

private:
    AtomicFile(std::filesystem::path path, std::filesystem::path temporary, int fd)
        : path_(std::move(path)), temporary_(std::move(temporary)), fd_(fd) {}
    void drop() noexcept;

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};

// Replaces the file at `path` with `bytes` so that a crash or a power cut at any moment leaves either
// the old or the new file: a temporary file beside it is written and synchronised, renamed over the
// file, and the folder is synchronised so that the rename itself is on disk. Returns the error, or an
// empty code; on failure the old file is untouched and the temporary file is removed.
std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    const AtomicWriteOptions& options = {}) noexcept;

// The name of a temporary file that `writeFileAtomically` makes for `path` in process `pid`, with
// `serial` distinguishing writers of one process: ".<file name>.<pid>-<serial>.tmp". It starts with a
// dot and ends in ".tmp" so that no listing of the store takes it for one of its own files.
std::string atomicTemporaryName(const std::filesystem::path& path, long pid, unsigned long long serial);

// Whether `name` has the form `atomicTemporaryName` gives: ".<file name>.<pid>-<serial>.tmp" with a
// file name that is not empty and a decimal pid and serial.
bool isAtomicTemporaryName(std::string_view name);

// Removes from `folder` itself (not its subfolders) what interrupted writes left behind: regular files
// whose names `isAtomicTemporaryName` accepts and whose last change came before `olderThan`. Nothing
// else is touched, so a write still under way in another process, which is newer, keeps its file.
// Returns the names removed.
std::vector<std::string> removeStaleTemporaries(const std::filesystem::path& folder,
                                                std::chrono::system_clock::time_point olderThan);

}  // namespace verdany
