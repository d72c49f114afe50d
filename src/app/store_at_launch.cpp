/*
 * Creates the data folder before building the store on it; a file system error there is swallowed,
 * not thrown.
 */
#include "app/store_at_launch.h"

#include <system_error>

#include "app/app_globals.h"
#include "platform/xdg_folders.h"

namespace verdany {

PlantStore storeAtLaunch() {
    std::filesystem::path folder = XdgFolders::dataHome() / appFolder;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return PlantStore(folder);
}

}  // namespace verdany
