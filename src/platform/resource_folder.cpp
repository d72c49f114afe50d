#include "platform/resource_folder.h"

#include <system_error>

#ifndef VERDANY_RESOURCE_DIR
#error "VERDANY_RESOURCE_DIR names the source tree's resources folder"
#endif

namespace verdany {

std::filesystem::path resourceFolder() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path installed = program.parent_path().parent_path() / "share" / "verdany";
        if (std::filesystem::is_directory(installed, error)) return installed;
    }
    return VERDANY_RESOURCE_DIR;
}

}  // namespace verdany
