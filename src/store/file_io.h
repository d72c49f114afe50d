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
    enum class Status { ok, missing, unreadable, tooLarge };
    Status status = Status::missing;
    std::string bytes;
    std::error_code error;  // why it is missing or unreadable

    bool ok() const { return status == Status::ok; }
};

// Reads a regular file of at most `limit` bytes. Nothing is allocated for a larger file. `missing` is
// only a path with nothing there; anything else that fails is `unreadable` or `tooLarge`.
ReadResult readFile(const std::filesystem::path& path, size_t limit);

// Moves `from` to `to` and fails with `EEXIST` when `to` already exists, whatever it is.
std::error_code moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

// Whether anything, a dangling link included, stands at `path`.
bool exists(const std::filesystem::path& path) noexcept;

}  // namespace verdany::file_io
