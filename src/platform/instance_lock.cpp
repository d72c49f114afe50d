#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace verdany {

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_), problem_(std::move(other.problem_)) {
    other.fd_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        problem_ = std::move(other.problem_);
        other.fd_ = -1;
    }
    return *this;
}

InstanceLock::Outcome InstanceLock::acquire(const std::filesystem::path& file) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    problem_.clear();
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        problem_ = std::strerror(errno);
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
    return Outcome::locked;
}

}  // namespace verdany
