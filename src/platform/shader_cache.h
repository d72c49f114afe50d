#pragma once

#include <filesystem>
#include <optional>

namespace verdany {

// Points the OpenGL driver's cache of compiled shaders at `folder`, the program's own cache folder, so
// that the program writes nothing outside its own folders; a place the user chose for the cache
// ("MESA_SHADER_CACHE_DIR", or the older "MESA_GLSL_CACHE_DIR") stands. Mesa reads the variable when it
// makes its first context, so this runs before any context is made. The folder is created, since Mesa
// makes only its own folder inside it. Returns the folder when the cache goes there.
std::optional<std::filesystem::path> keepShaderCacheIn(const std::filesystem::path& folder);

}  // namespace verdany
