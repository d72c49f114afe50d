/*
 * Sets glibc's process-wide arena limit with a single mallopt call.
 */
#include "base/heap_arenas.h"

#include <malloc.h>

namespace verdany {

void limitHeapArenas() {
    constexpr int kArenas = 2;
    mallopt(M_ARENA_MAX, kArenas);
}

}  // namespace verdany
