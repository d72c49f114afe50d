/*
 * Sets an environment variable for the whole process, unless the user has already chosen a place.
 */
#include "platform/shader_cache.h"

#include <cstdlib>
#include <system_error>

namespace verdany {

std::optional<std::filesystem::path> keepShaderCacheIn(const std::filesystem::path& folder) {
    for (const char* chosen : {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR"}) {
        const char* value = std::getenv(chosen);
        // A variable set to an empty text does not count as a choice.
        if (value && *value) return std::nullopt;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    ::setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 1);
    return folder;
}

}  // namespace verdany
