#pragma once

#include <ctime>
#include <string>
#include <string_view>

struct archive;

namespace verdany {

// A zip archive written entry by entry with libarchive, its members compressed with DEFLATE. Failures are
// values: the first one is kept in `error`, and every later call does nothing.
class ZipWriter {
public:
    // Writes the archive to the open file `fd`, which stays the caller's: it is neither closed nor
    // named here, so the caller creates the file by its own rules (`AtomicFile`). `name` names the
    // file in errors.
    ZipWriter(int fd, const std::string& name);
    // Abandons an archive that was not closed; the caller removes its file.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // `name` is the member's path inside the archive, with "/" between its folders.
    bool addFolder(const std::string& name, std::time_t modified);
    bool addFile(const std::string& name, std::string_view bytes, std::time_t modified);
    // Writes the archive's directory and closes the file.
    bool close();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    bool add(const std::string& name, bool folder, std::string_view bytes, std::time_t modified);
    bool fail(const std::string& what);

    struct archive* archive_ = nullptr;
    std::string error_;
};

}  // namespace verdany
