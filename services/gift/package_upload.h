#pragma once

#include <cstdint>
#include <filesystem>

namespace verdany {

// A package as it arrives, written to a temporary file in the package folder (a name that starts with
// a dot and ends in ".part", which no reader looks at). It counts what it is given and refuses the byte
// past its limit, so that a body too large is found while it streams. Removed when dropped unless it was
// placed.
class PackageUpload {
public:
    PackageUpload(std::filesystem::path temporary, int fd, uint64_t limit);
    ~PackageUpload();
    PackageUpload(const PackageUpload&) = delete;
    PackageUpload& operator=(const PackageUpload&) = delete;

    // Appends bytes; false once the total would pass the limit or the disk refuses them.
    bool write(const char* data, size_t size);

    bool tooLarge() const { return tooLarge_; }
    bool failed() const { return failed_; }
    uint64_t size() const { return size_; }

    // Synchronises the file and renames it to `destination` in the same folder, then synchronises the
    // folder, so that after a kill or a power cut the package is either wholly there under its name or
    // not there at all. False on failure (the temporary file is then removed).
    bool placeAt(const std::filesystem::path& destination);

private:
    std::filesystem::path temporary_;
    int fd_;
    uint64_t limit_;
    uint64_t size_ = 0;
    bool tooLarge_ = false;
    bool failed_ = false;
    bool placed_ = false;
};

}  // namespace verdany
