#pragma once

#include <filesystem>

namespace verdany {

// Shows `file` selected in the user's file manager, as revealing it in the Finder does: the file
// managers' ShowItems call on the session bus (org.freedesktop.FileManager1), else, without a bus or
// a file manager that answers it, the file's folder opened as the desktop opens folders. Returns at
// once; what happens is logged.
void revealInFileManager(const std::filesystem::path& file);

}  // namespace verdany
