#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace verdany {

// An exclusive advisory lock (flock) on a lock file, held from `acquire` until the object is destroyed.
// Two holders conflict even inside one process, since the lock belongs to each open of the file.
class InstanceLock {
public:
    enum class Outcome {
        locked,         // this process now holds the lock
        heldElsewhere,  // another holder has it
        cannotOpen,     // the lock file could not be opened or created
        cannotLock,     // flock failed for another reason
        link,           // a symbolic link stands at the lock's place: nothing was opened through it
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Opens `file` for reading and writing (creating it with mode 0644) and tries the lock without
    // waiting. On any outcome but `locked` nothing stays open. On success the file's modification time
    // is set to now, so that it tells when this holder took over. A link at `file` is never followed,
    // so that a lock file planted as one cannot make the program create or touch a file elsewhere, and
    // anything but a regular file (a pipe, a device) is refused without blocking.
    Outcome acquire(const std::filesystem::path& file);

    bool held() const { return fd_ >= 0; }
    // When the lock was taken, by the file system's own clock: whatever was last changed before this
    // was left by an earlier holder, since no other copy can have written since.
    std::chrono::system_clock::time_point heldSince() const { return heldSince_; }
    // The system's text for the last failure, empty after success.
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    std::string problem_;
    std::chrono::system_clock::time_point heldSince_{};
};

}  // namespace verdany
