/*
 * Writes the bytes to a temporary file in the target's folder, forces them to disk, then renames
 * it over the target. Each failure before the rename succeeds removes the temporary file and
 * returns a message.
 */
#include "platform/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace verdany {
namespace {

std::string failure(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

std::string writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                unsigned permissions) {
    // A bare file name has no parent path, so the current folder stands in.
    std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkostemp replaces the X's in place and needs a terminated, writable buffer.
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return failure("cannot create a temporary file beside", path);
    std::filesystem::path temporary(name.data());

    auto fail = [&](const char* what) {
        // The message is built first, since close and unlink may change errno.
        std::string message = failure(what, temporary);
        ::close(fd);
        ::unlink(temporary.c_str());
        return message;
    };
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        // A write may take only part of the bytes; the next turn continues after them.
        written += static_cast<size_t>(n);
    }
    if (::fchmod(fd, permissions) != 0) return fail("cannot set the permissions of");
    // The contents must be on disk before the rename, or a crash could leave the new name on
    // incomplete data.
    if (::fsync(fd) != 0) return fail("cannot synchronise");
    // After a failed close the descriptor must not be closed again, so `fail` is not used here.
    if (::close(fd) != 0) {
        std::string message = failure("cannot close", temporary);
        ::unlink(temporary.c_str());
        return message;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string message = failure("cannot rename over", path);
        ::unlink(temporary.c_str());
        return message;
    }
    // The rename itself survives a crash only once the folder is on disk too.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace verdany
