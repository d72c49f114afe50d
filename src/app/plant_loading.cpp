#include "app/app_delegate.h"

#include <system_error>

namespace verdany {

// Loads the desktop's plants from the store. Until the store is read here, only what decides a first
// run is looked at: a store without an index and without any plant folder.
void AppDelegate::loadPlants() {
    std::error_code error;
    bool hasIndex = std::filesystem::exists(storeDir / "indice.json", error);
    bool hasPlant = false;
    for (std::filesystem::directory_iterator it(storeDir, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_directory(error) && it->path().filename() != "chiuse") {
            hasPlant = true;
            break;
        }
    }
    firstRun = !hasIndex && !hasPlant;
}

}  // namespace verdany
