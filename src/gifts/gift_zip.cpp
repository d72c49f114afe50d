/*
 * Packs a plant folder, and an image if there is one, into a deflated zip inside a new temporary
 * folder. makeZip opens the archive and addFolder walks the plant recursively, handing each
 * regular file to addFile, while addBytes writes the image from memory. All of them write to the
 * same open archive, one member after another, header first and data next. The first failure stops
 * the work and removes the temporary folder.
 */
#include "gifts/gift_zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/log.h"
#include "base/log_text.h"
#include "gifts/gift_temp_folder.h"

namespace verdany {
namespace {

struct ArchiveDeleter {
    void operator()(struct archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using Entry = std::unique_ptr<archive_entry, EntryDeleter>;

// The size must be known here, because the header is written before the data and declares the
// member's length.
Entry entryFor(const std::string& name, mode_t type, mode_t permissions, int64_t size, time_t modified) {
    Entry entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), type);
    archive_entry_set_perm(entry.get(), permissions);
    archive_entry_set_size(entry.get(), size);
    archive_entry_set_mtime(entry.get(), modified, 0);
    return entry;
}

// One regular file streamed into the archive from an open descriptor, at most the size it was given
// with, so that a file growing while it is read cannot break the member's declared length.
bool addFile(struct archive* zip, const std::filesystem::path& path, const std::string& name) {
    // O_NOFOLLOW makes the open fail if the path has become a link since the folder was listed.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // Type and size come from the open descriptor, so they describe the very file that is read
    // below.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        Entry entry = entryFor(name, AE_IFREG, 0644, info.st_size, info.st_mtime);
        ok = archive_write_header(zip, entry.get()) == ARCHIVE_OK;
        std::vector<char> buffer(64 * 1024);
        int64_t left = info.st_size;
        // A file of 100000 bytes is read as 65536 and then 34464. An empty file skips the loop and
        // has only its header.
        while (ok && left > 0) {
            const ssize_t got = read(fd, buffer.data(), static_cast<size_t>(std::min<int64_t>(left, 65536)));
            // Reaching the end early means the file shrank after its size was declared, so the
            // package is abandoned instead of holding a short member.
            if (got <= 0) {
                ok = false;
                break;
            }
            ok = archive_write_data(zip, buffer.data(), static_cast<size_t>(got)) == got;
            left -= got;
        }
    }
    close(fd);
    return ok;
}

// Writes the folder's own entry before its contents, so empty folders are kept too. Member names
// grow from the given name, not from the disk path: the plant's files start with its id, the
// layout that unpack requires.
bool addFolder(struct archive* zip, const std::filesystem::path& folder, const std::string& name) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    Entry entry = entryFor(name + "/", AE_IFDIR, 0755, 0, info.st_mtime);
    if (archive_write_header(zip, entry.get()) != ARCHIVE_OK) return false;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string child = name + "/" + item.path().filename().string();
        const std::filesystem::file_status status = item.symlink_status(error);
        if (error) return false;
        if (std::filesystem::is_directory(status)) {
            if (!addFolder(zip, item.path(), child)) return false;
        } else if (std::filesystem::is_regular_file(status)) {
            if (!addFile(zip, item.path(), child)) return false;
        }
        // Anything else (a link) is never part of a plant and stays out of the package.
    }
    // If the folder cannot be opened, the loop runs zero times and the error is seen only here.
    return !error;
}

bool addBytes(struct archive* zip, const std::string& name, std::string_view bytes) {
    Entry entry = entryFor(name, AE_IFREG, 0644, static_cast<int64_t>(bytes.size()), time(nullptr));
    return archive_write_header(zip, entry.get()) == ARCHIVE_OK &&
           archive_write_data(zip, bytes.data(), bytes.size()) == static_cast<la_ssize_t>(bytes.size());
}

}  // namespace

std::optional<std::filesystem::path> makeZip(const std::filesystem::path& plantFolder, const std::string& id,
                                             const std::optional<std::string>& image) {
    // The temporary folder goes beside the plant's folder, not inside it, so the walk does not
    // meet the zip being written.
    const std::optional<std::filesystem::path> tmp = giftTempFolder(plantFolder.parent_path());
    if (!tmp) return std::nullopt;
    const std::filesystem::path path = *tmp / "pianta.zip";
    std::unique_ptr<struct archive, ArchiveDeleter> zip(archive_write_new());
    bool ok = archive_write_set_format_zip(zip.get()) == ARCHIVE_OK &&
              archive_write_zip_set_compression_deflate(zip.get()) == ARCHIVE_OK &&
              archive_write_open_filename(zip.get(), path.c_str()) == ARCHIVE_OK;
    if (ok && !addFolder(zip.get(), plantFolder, id)) {
        // The library has no error text when the failure came from reading the disk, so a fixed
        // reason is logged instead.
        log("regalo: pacchetto non preparato (" +
            escapeControls(archive_error_string(zip.get()) ? archive_error_string(zip.get())
                                                           : "cartella non leggibile") +
            ")");
        ok = false;
    }
    if (ok && image) ok = addBytes(zip.get(), "regalo.png", *image);
    // Closing writes the zip's central directory and can still fail, for example on a full disk.
    // It is called explicitly because the deleter discards the result.
    if (ok) ok = archive_write_close(zip.get()) == ARCHIVE_OK;
    if (!ok) {
        // Releases the archive and its open file before the folder holding it is deleted.
        zip.reset();
        removeGiftTempFolder(*tmp);
        return std::nullopt;
    }
    // On success the temporary folder remains, as the parent of the returned path.
    return path;
}

}  // namespace verdany
