/*
 * Finds the folder of read-only resources by testing candidate places in order. `resourcePlaces`
 * gathers the candidates, and `chooseResourceFolder` picks one with the test it is given, so the
 * choice itself depends on no real disk.
 */
#include "platform/resource_folder.h"

#include <system_error>

#ifndef VERDANY_BUILT_RESOURCES
#error "VERDANY_BUILT_RESOURCES names the build tree's resources folder"
#endif
#ifndef VERDANY_INSTALLED_RESOURCES
#error "VERDANY_INSTALLED_RESOURCES names the installed resources folder relative to the program's folder"
#endif

namespace verdany {

ResourceFolder chooseResourceFolder(const ResourcePlaces& places,
                                    const std::function<bool(const std::filesystem::path&)>& holdsResources) {
    // A relative or empty program path would resolve against the working directory, so it rules
    // the installed place out.
    if (places.program.is_absolute() && !places.installed.empty()) {
        // "/opt/v/bin/verdany" with "../share/verdany" gives "/opt/v/share/verdany". The ".." is
        // resolved in the text alone, without following links.
        std::filesystem::path installed =
            (places.program.parent_path() / places.installed).lexically_normal();
        if (holdsResources(installed)) return {.path = installed, .installed = true};
    }
    if (!places.built.empty() && holdsResources(places.built)) return {.path = places.built};
    return {};
}

bool holdsResources(const std::filesystem::path& folder) {
    // With an error code, a missing or unreadable folder reads as false instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(folder / "localization", error);
}

ResourcePlaces resourcePlaces() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // A link that cannot be read leaves the program empty, and the choice then falls to the build
    // tree.
    return {.program = error ? std::filesystem::path() : program,
            .installed = VERDANY_INSTALLED_RESOURCES,
            .built = VERDANY_BUILT_RESOURCES};
}

ResourceFolder resourceFolder() {
    return chooseResourceFolder(resourcePlaces(), holdsResources);
}

}  // namespace verdany
