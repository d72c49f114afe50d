#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gift/package_upload.h"

namespace verdany {

// The folder that holds the packages of waiting gifts, one file "<code>.zip" each, kept byte for byte as
// they came: the service never unpacks them.
class PackageFolder {
public:
    // Uses (and creates) `folder`; throws `StoreError` when it cannot.
    explicit PackageFolder(std::filesystem::path folder);

    // A new upload of at most `limit` bytes; nothing when no temporary file can be made.
    std::unique_ptr<PackageUpload> begin(uint64_t limit) const;

    // Where the package of the gift with `code` lies; `code` must have passed `isGiftCode`.
    std::filesystem::path pathOf(const std::string& code) const;

    // Removes the package of `code`, when there is one.
    void remove(const std::string& code) const;

    // Removes what interrupted work left: temporary files of uploads, and packages whose gift is not
    // among `waiting` (picked up, or never recorded because the service stopped between the rename and
    // the commit). Returns how many files went.
    int sweep(const std::vector<std::string>& waiting) const;

private:
    std::filesystem::path folder_;
};

}  // namespace verdany
