// Every target starts with the log silenced: damaged input is expected to log, and printing those lines
// would only slow the run.

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    verdany::fuzz::quietLog();
    return 0;
}
