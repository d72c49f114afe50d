#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace verdany {

// Where the account credential is kept: a file of its own that only the user may read (0600) in the
// application's configuration folder, never the settings file, the support export or the log. Reads
// refuse a file that others may read or that is a link. Any thread; the owner serialises writes.
class GiftCredential {
public:
    explicit GiftCredential(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& file() const { return file_; }
    // The credential; none when there is none, or the file is not the user's alone.
    std::optional<std::string> read() const;
    // Replaces the credential atomically; false when it could not be written.
    bool write(const std::string& credential) const;
    // Forgets the credential, as erasing the application's data does.
    void erase() const;

private:
    std::filesystem::path file_;
};

}  // namespace verdany
