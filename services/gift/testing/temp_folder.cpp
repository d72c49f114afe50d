/*
 * Ties a uniquely named folder on disk to the lifetime of an object.
 */
#include "gift/testing/temp_folder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace verdany {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "verdany-gift-XXXXXX").string();
    // `mkdtemp` writes the chosen name into `pattern` itself.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // Keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace verdany
