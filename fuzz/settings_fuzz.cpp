// The settings file as found on disk: it must be read or set aside, every setting must read as a value
// or as absent, and the next save must write a file that reads back with no problem.

#include "fuzz/fuzz_support.h"
#include "platform/settings.h"

using namespace verdany;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = fuzz::freshFolder("impostazioni") / "impostazioni.json";
    fuzz::put(file, fuzz::bytes(data, size));

    {
        Settings settings(file);
        for (const char* key : {"speed", "lingua", "AppleLanguages", "timeLapse", "turbo", "x"}) {
            (void)settings.object(key);
            (void)settings.get(Setting<std::string>{key});
            (void)settings.get(Setting<DefaultsData>{key});
            (void)settings.get(Setting<double>{key, 0});
        }
        settings.setObject("fuzz", int64_t{1});
        settings.flush();
        if (!settings.writeProblem().empty())
            fuzz::broken("the settings were not saved: " + settings.writeProblem());
    }
    Settings reopened(file);
    if (!reopened.loadProblem().empty())
        fuzz::broken("saved settings do not read back: " + reopened.loadProblem());
    if (reopened.object("fuzz") != DefaultsValue(int64_t{1})) fuzz::broken("a saved setting was lost");
    return 0;
}
