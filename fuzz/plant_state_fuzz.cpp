// A plant's state file as found on disk, in the folder of plant "abc": it must read as ok, newer,
// damaged or missing, and a state read as ok must be written and read back unchanged.

#include <fstream>

#include "fuzz/fuzz_support.h"
#include "fuzz/json_mutator.h"
#include "store/plant_store.h"

using namespace verdany;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzz::mutateJson(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PlantStore store(fuzz::scratch() / "stato");
    std::error_code ignored;
    fs::remove_all(store.dir, ignored);
    fs::create_directories(*store.folder("abc"));
    const std::string_view text = fuzz::bytes(data, size);
    std::ofstream(*store.stateURL("abc"), std::ios::binary).write(text.data(), std::streamsize(text.size()));

    PlantStore::StateFile file = store.readStateFile("abc");
    if (file.kind != PlantStore::StateFile::Kind::ok) return 0;
    if (!file.state || file.state->id != "abc") fuzz::broken("an ok state of another plant");
    store.writeState(*file.state);
    if (store.readState("abc") != file.state) fuzz::broken("a written state does not read back");
    return 0;
}
