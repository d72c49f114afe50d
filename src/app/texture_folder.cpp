/*
 * Passes the folder on to the render layer's `setTextureDir`.
 */
#include "app/texture_folder.h"

#include "render/texture_files.h"

namespace verdany {

void useTextureFolder(const std::string& dir) {
    setTextureDir(dir);
}

}  // namespace verdany
