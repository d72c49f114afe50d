/*
 * Acquires the lock, trying a second time only after a link in its place was set aside.
 */
#include "app/store_lock.h"

#include "store/file_io.h"

namespace verdany {

InstanceLock::Outcome lockStore(InstanceLock& lock, const std::filesystem::path& file) {
    const InstanceLock::Outcome outcome = lock.acquire(file);
    if (outcome != InstanceLock::Outcome::link || !file_io::setAsideLink(file)) return outcome;
    return lock.acquire(file);
}

}  // namespace verdany
