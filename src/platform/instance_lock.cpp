/*
 * Takes an flock on a file, with the open descriptor standing for the lock: closing it gives the
 * lock up. acquire works on a local descriptor, closes it on each failure after the open and
 * stores it in fd_ only once flock has succeeded, so fd_ is -1 whenever nothing is held. Moves
 * hand the descriptor over, so that only one object closes it.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace verdany {

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_), problem_(std::move(other.problem_)), heldSince_(other.heldSince_) {
    // Otherwise the moved-from object's destructor would close the descriptor and end the lock now
    // held here.
    other.fd_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        problem_ = std::move(other.problem_);
        heldSince_ = other.heldSince_;
        other.fd_ = -1;
    }
    return *this;
}

InstanceLock::Outcome InstanceLock::acquire(const std::filesystem::path& file) {
    // A lock already held is given up first, even for the same file, where the old descriptor
    // would conflict with the new one. A failed retry therefore leaves no lock at all.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    problem_.clear();
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        problem_ = std::strerror(error);
        return error == ELOOP ? Outcome::link : Outcome::cannotOpen;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        problem_ = "non è un file regolare";
        ::close(fd);
        return Outcome::cannotOpen;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        int error = errno;
        problem_ = std::strerror(error);
        ::close(fd);
        return error == EWOULDBLOCK ? Outcome::heldElsewhere : Outcome::cannotLock;
    }
    fd_ = fd;
    // The file's own stamp, rather than the system clock, compares exactly with the stamps of files
    // written after it on the same kernel.
    ::futimens(fd, nullptr);
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        using namespace std::chrono;
        heldSince_ = system_clock::time_point(duration_cast<system_clock::duration>(
            seconds(info.st_mtim.tv_sec) + nanoseconds(info.st_mtim.tv_nsec)));
    } else {
        heldSince_ = std::chrono::system_clock::now();
    }
    return Outcome::locked;
}

}  // namespace verdany
