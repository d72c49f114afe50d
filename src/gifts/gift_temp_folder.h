#pragma once

#include <filesystem>
#include <optional>

namespace verdany {

// A new private folder (mode 0700) beside the store's plant folders, so that what is unpacked there
// moves into the store by a rename on the same volume. Its name starts with a dot and holds a "-", which
// no plant id does, so the store never takes it for a plant. None when it cannot be made.
std::optional<std::filesystem::path> giftTempFolder(const std::filesystem::path& near);

// Deletes a temporary folder with everything in it; errors are ignored, as nothing depends on them.
void removeGiftTempFolder(const std::filesystem::path& folder);

}  // namespace verdany
