// The store's index as found on disk: reading it must recover or set it aside, never fail otherwise,
// and an index it returns must be written and read back unchanged.

#include "fuzz/fuzz_support.h"
#include "store/plant_store.h"

using namespace verdany;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PlantStore store(fuzz::freshFolder("indice"));
    fuzz::put(store.indexURL(), fuzz::bytes(data, size));

    const PlantStore::IndexRead read = store.readIndex();
    if (!read.index) return 0;
    store.writeIndex(*read.index);
    const PlantStore::IndexRead again = store.readIndex();
    if (!again.index || !(*again.index == *read.index)) fuzz::broken("a written index does not read back");
    return 0;
}
