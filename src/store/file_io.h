#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// File access of the store: atomic replacement, size-capped reading and moves that never overwrite.
namespace verdany::file_io {

// `writeFileAtomically` for the history, which handles a failed write as an exception: throws
// `std::system_error` naming the file.
void writeAtomically(const std::filesystem::path& path, std::string_view bytes);

struct ReadResult {
    // `link`: a symbolic link stands at the path; the store never reads through one.
    enum class Status { ok, missing, unreadable, tooLarge, link };
    Status status = Status::missing;
    std::string bytes;
    std::error_code error;  // why it is missing or unreadable

    bool ok() const { return status == Status::ok; }
};

// Reads a regular file of at most `limit` bytes. Nothing is allocated for a larger file. `missing` is
// only a path with nothing there; a symbolic link at the path is `link` and is not followed; anything
// else that fails is `unreadable` or `tooLarge`.
ReadResult readFile(const std::filesystem::path& path, size_t limit);

// Moves `from` to `to` and fails with `EEXIST` when `to` already exists, whatever it is.
std::error_code moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

// Whether anything, a dangling link included, stands at `path`.
bool exists(const std::filesystem::path& path) noexcept;

// Whether a symbolic link stands at `path` itself.
bool isLink(const std::filesystem::path& path) noexcept;

// Moves the symbolic link at `path` (never what it points to) beside itself as
// "<name>-collegamento-<local time>", a name that no listing of the store takes for its own, and logs
// it with the name of the folder that held it. False, also logged, when it stayed.
bool setAsideLink(const std::filesystem::path& path);

// Makes `folder` a real folder: creates it when nothing is there and throws `std::system_error` when a
// symbolic link or anything but a folder stands there, so that no write goes through a link.
void requireRealFolder(const std::filesystem::path& folder);

}  // namespace verdany::file_io
