// The settings file as found on disk: it must be read or set aside, every setting must read as a value
// or as absent, and the next save must write a file that reads back with no problem.

#include "fuzz/fuzz_support.h"
#include "platform/defaults_store.h"

using namespace verdany;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = fuzz::freshFolder("impostazioni") / "impostazioni.json";
    fuzz::put(file, fuzz::bytes(data, size));

    {
        DefaultsStore store(file);
        for (const char* key : {"speed", "lingua", "AppleLanguages", "timeLapse", "turbo", "x"}) {
            (void)store.object(key);
            (void)store.string(key);
            (void)store.data(key);
        }
        if (!store.set("fuzz", int64_t{1}))
            fuzz::broken("the settings were not saved: " + store.writeProblem());
    }
    DefaultsStore reopened(file);
    if (!reopened.loadProblem().empty())
        fuzz::broken("saved settings do not read back: " + reopened.loadProblem());
    if (reopened.object("fuzz") != DefaultsValue(int64_t{1})) fuzz::broken("a saved setting was lost");
    return 0;
}
