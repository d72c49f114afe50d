#pragma once

namespace verdany {

// Caps the process's heap at two arenas. The C library gives each thread that finds the arenas busy one
// of its own, up to eight per core, and each arena keeps the free room between its live blocks, which
// the system gets back only where whole pages are free: the threads of a desktop of big plants (the
// work and history queues, the frame reader, the scene and pool threads) held a hundred megabytes more
// that way. Threads share the two arenas' locks only for blocks their own caches do not hold. Called
// first in `main`, before any thread starts.
void limitHeapArenas();

}  // namespace verdany
