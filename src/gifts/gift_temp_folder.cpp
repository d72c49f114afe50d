/*
 * Makes uniquely named temporary folders and deletes them whole.
 */
#include "gifts/gift_temp_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace verdany {

std::optional<std::filesystem::path> giftTempFolder(const std::filesystem::path& near) {
    // mkdtemp overwrites the six X characters inside this string, so afterwards it holds the real
    // name.
    std::string pattern = (near / ".regalo-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::nullopt;
    return std::filesystem::path(pattern);
}

void removeGiftTempFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace verdany
