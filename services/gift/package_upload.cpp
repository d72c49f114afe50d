/*
 * Streams a package into a temporary file and, once it is complete, gives it its final name. The
 * first refusal or disk error is remembered and blocks all later writes and the placing. The
 * object owns both the descriptor and the temporary file until the rename succeeds.
 */
#include "gift/package_upload.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace verdany {

PackageUpload::PackageUpload(std::filesystem::path temporary, int fd, uint64_t limit)
    : temporary_(std::move(temporary)), fd_(fd), limit_(limit) {}

PackageUpload::~PackageUpload() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) ::unlink(temporary_.c_str());
}

bool PackageUpload::write(const char* data, size_t size) {
    if (tooLarge_ || failed_) return false;
    // size_ never passes limit_, so this difference cannot wrap, while a sum could. With a limit
    // of 100 and 90 bytes held, 10 more fit and 11 are refused whole.
    if (size > limit_ - size_) {
        tooLarge_ = true;
        return false;
    }
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failed_ = true;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
        size_ += static_cast<uint64_t>(written);
    }
    return true;
}

bool PackageUpload::placeAt(const std::filesystem::path& destination) {
    if (tooLarge_ || failed_ || fd_ < 0) return false;
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    // The descriptor counts as gone even when close failed, so the destructor does not close a
    // number that may have been reused.
    fd_ = -1;
    if (!synced || !closed || std::rename(temporary_.c_str(), destination.c_str()) != 0) {
        failed_ = true;
        return false;
    }
    // The temporary name is gone now, so the destructor must not unlink it, whatever the folder's
    // synchronisation returns.
    placed_ = true;
    const int folder = ::open(destination.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool folderSynced = folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0) ::close(folder);
    return folderSynced;
}

}  // namespace verdany
