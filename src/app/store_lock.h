#pragma once

#include <filesystem>

#include "platform/instance_lock.h"

namespace verdany {

// Takes the lock of the store whose lock file is `file`. A symbolic link planted at the lock's place is
// set aside like any damaged file of the store, and the lock is tried once more on a file of its own;
// `link` comes back only when the link would not move.
InstanceLock::Outcome lockStore(InstanceLock& lock, const std::filesystem::path& file);

}  // namespace verdany
