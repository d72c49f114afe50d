// The settings file as found on disk: it must be read or set aside, every setting must read as a value
// or as absent, every number the application shares must read as a finite value its control offers,
// and the next save must write a file that reads back with no problem.

#include <algorithm>
#include <cmath>

#include "desktop/prefs.h"
#include "fuzz/fuzz_support.h"
#include "platform/settings.h"

using namespace verdany;
namespace fs = std::filesystem;

namespace {

void heldToItsControl(const Settings& settings, const Setting<double>& setting) {
    const double value = settings.get(setting);
    const SettingLimits<double>& limits = setting.limits;
    if (!std::isfinite(value) || value < limits.least || value > limits.most)
        fuzz::broken(std::string(setting.key) + " reads outside its control");
    if (!limits.offered.empty() &&
        std::find(limits.offered.begin(), limits.offered.end(), value) == limits.offered.end())
        fuzz::broken(std::string(setting.key) + " reads as no value its list offers");
}

void heldToItsControl(const Settings& settings, const Setting<int64_t>& setting) {
    const int64_t value = settings.get(setting);
    if (value < setting.limits.least || value > setting.limits.most)
        fuzz::broken(std::string(setting.key) + " reads outside its control");
}

}  // namespace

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
        for (const Setting<double>& setting :
             {Prefs::plantSize, Prefs::quota, Prefs::foreignShade, Prefs::foreignSpace, Prefs::iconLight,
              Prefs::maxFps, Prefs::slowSteps, Prefs::severitaVera})
            heldToItsControl(settings, setting);
        for (const Setting<int64_t>& setting : {Prefs::speed, Prefs::lastRunning, Prefs::turboBack})
            heldToItsControl(settings, setting);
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
