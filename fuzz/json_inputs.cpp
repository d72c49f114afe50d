// The targets whose input is a JSON text mutate it mostly as a tree (fuzz/json_mutator.h).

#include "fuzz/json_mutator.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return verdany::fuzz::mutateJson(data, size, maxSize, seed);
}
