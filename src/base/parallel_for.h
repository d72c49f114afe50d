#pragma once

#include <cstddef>
#include <functional>

namespace verdany {

// Runs `body` once for every index below `count`, on the calling thread and on up to `threads` - 1
// threads of its own, and returns when every call has returned. For independent work of one job that
// would otherwise keep its queue busy for as long as the pieces take one after the other. The first
// exception a call throws is rethrown here, once all have ended.
void parallelFor(size_t count, size_t threads, const std::function<void(size_t)>& body);

// Threads for work that may take half the machine's cores, at least one.
size_t halfTheCores();

}  // namespace verdany
