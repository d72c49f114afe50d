// A plant's state file as found on disk, in the folder of plant "abc": it must read as ok, newer,
// damaged or missing, and a state read as ok must be written and read back unchanged.

#include "fuzz/fuzz_support.h"
#include "store/plant_store.h"

using namespace verdany;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PlantStore store(fuzz::freshFolder("stato"));
    fuzz::put(*store.stateURL("abc"), fuzz::bytes(data, size));

    PlantStore::StateFile file = store.readStateFile("abc");
    if (file.kind != PlantStore::StateFile::Kind::ok) return 0;
    if (!file.state || file.state->id != "abc") fuzz::broken("an ok state of another plant");
    store.writeState(*file.state);
    if (store.readState("abc") != file.state) fuzz::broken("a written state does not read back");
    return 0;
}
