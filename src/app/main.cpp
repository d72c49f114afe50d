/*
 * Limits the heap arenas before runApplication takes over the process.
 */
#include "app/entry_point.h"
#include "base/heap_arenas.h"

int main(int argc, char** argv) {
    verdany::limitHeapArenas();
    return verdany::runApplication(argc, argv);
}
