#pragma once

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
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Opens `file` for reading and writing (creating it with mode 0644) and tries the lock without
    // waiting. On any outcome but `locked` nothing stays open.
    Outcome acquire(const std::filesystem::path& file);

    bool held() const { return fd_ >= 0; }
    // The system's text for the last failure, empty after success.
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    std::string problem_;
};

}  // namespace verdany
