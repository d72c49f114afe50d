// The store's index as found on disk: reading it must recover or set it aside, never fail otherwise,
// and an index it returns must be written and read back unchanged.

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
    const PlantStore store(fuzz::scratch() / "indice");
    std::error_code ignored;
    fs::remove_all(store.dir, ignored);
    fs::create_directories(store.dir);
    const std::string_view text = fuzz::bytes(data, size);
    std::ofstream(store.indexURL(), std::ios::binary).write(text.data(), std::streamsize(text.size()));

    const PlantStore::IndexRead read = store.readIndex();
    if (!read.index) return 0;
    store.writeIndex(*read.index);
    const PlantStore::IndexRead again = store.readIndex();
    if (!again.index || !(*again.index == *read.index)) fuzz::broken("a written index does not read back");
    return 0;
}
