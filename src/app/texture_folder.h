#pragma once

#include <string>

namespace verdany {

// Points the render layer's pictures at `dir`. Kept apart from the process values, whose `textureDir`
// shares its name with the render layer's reader.
void useTextureFolder(const std::string& dir);

}  // namespace verdany
