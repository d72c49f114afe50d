/*
 * Manages the packages on disk: an upload starts under a random hidden name, and a finished
 * package lies under its gift's code. Both names are in the same folder, so a finished upload can
 * be renamed into place. The sweep tells the two kinds apart by name alone.
 */
#include "gift/package_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "gift/gift_store.h"
#include "gift/secrets.h"
#include "gift/wire_rules.h"

namespace verdany {

PackageFolder::PackageFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    // The outcome of the creation is not looked at, since a folder that already exists serves as
    // well.
    if (!std::filesystem::is_directory(folder_)) throw StoreError("package folder not usable");
}

std::unique_ptr<PackageUpload> PackageFolder::begin(uint64_t limit) const {
    // Built piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of + that starts with a literal.
    std::string name = ".";
    name += newSecret(12);
    name += ".part";
    const std::filesystem::path temporary = folder_ / name;
    // O_EXCL makes the call fail when the name exists, so two uploads never write to one file.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return std::make_unique<PackageUpload>(temporary, fd, limit);
}

std::filesystem::path PackageFolder::pathOf(const std::string& code) const {
    return folder_ / (code + ".zip");
}

void PackageFolder::remove(const std::string& code) const {
    std::error_code ignored;
    std::filesystem::remove(pathOf(code), ignored);
}

// This takes away every ".part" file, even one still being written, and every package not yet
// recorded. It must therefore run while no upload is under way.
int PackageFolder::sweep(const std::vector<std::string>& waiting) const {
    const std::set<std::string> keep(waiting.begin(), waiting.end());
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        const bool temporary = name.starts_with(".") && name.ends_with(".part");
        const bool package = name.ends_with(".zip") && isGiftCode(name.substr(0, name.size() - 4));
        // A ".zip" file whose stem is not a gift code is left alone.
        if (!temporary && !(package && !keep.contains(name.substr(0, name.size() - 4)))) continue;
        std::error_code ignored;
        if (std::filesystem::remove(entry.path(), ignored)) ++removed;
    }
    return removed;
}

}  // namespace verdany
