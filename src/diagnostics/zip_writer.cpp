/*
 * Streams a zip through libarchive: the constructor sets up format and output, entries go out one
 * after another, and `close` finishes the archive. The error text doubles as the failure flag, so
 * a caller may add a series of entries and test only the result of `close`.
 */
#include "diagnostics/zip_writer.h"

#include <memory>

#include <archive.h>
#include <archive_entry.h>

namespace verdany {

ZipWriter::ZipWriter(int fd, const std::string& name) : archive_(archive_write_new()) {
    if (!archive_) {
        error_ = "zip: libarchive non disponibile";
        return;
    }
    // The order matters: the compression call applies to the zip format already chosen, and both
    // settings must precede the opening.
    if (archive_write_set_format_zip(archive_) != ARCHIVE_OK ||
        archive_write_zip_set_compression_deflate(archive_) != ARCHIVE_OK ||
        archive_write_open_fd(archive_, fd) != ARCHIVE_OK)
        fail(name);
}

ZipWriter::~ZipWriter() {
    if (archive_) archive_write_free(archive_);
}

bool ZipWriter::addFolder(const std::string& name, std::time_t modified) {
    return add(name, true, {}, modified);
}

bool ZipWriter::addFile(const std::string& name, std::string_view bytes, std::time_t modified) {
    return add(name, false, bytes, modified);
}

bool ZipWriter::add(const std::string& name, bool folder, std::string_view bytes, std::time_t modified) {
    if (!ok()) return false;
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        archive_entry_free);
    if (!entry) return fail(name);
    // The trailing slash marks a folder in a zip. The joined string is a temporary that lives
    // until this call returns.
    archive_entry_set_pathname_utf8(entry.get(), folder ? (name + "/").c_str() : name.c_str());
    archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry.get(), folder ? 0755 : 0644);
    archive_entry_set_size(entry.get(), folder ? 0 : la_int64_t(bytes.size()));
    archive_entry_set_mtime(entry.get(), modified, 0);
    if (archive_write_header(archive_, entry.get()) != ARCHIVE_OK) return fail(name);
    // One call may take only part of the bytes, so the rest is offered again. Zero counts as a
    // failure, or the loop would never end; an empty file skips it.
    while (!bytes.empty()) {
        const la_ssize_t written = archive_write_data(archive_, bytes.data(), bytes.size());
        if (written <= 0) return fail(name);
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

bool ZipWriter::close() {
    if (!ok()) return false;
    if (archive_write_close(archive_) != ARCHIVE_OK) return fail("chiusura");
    return true;
}

bool ZipWriter::fail(const std::string& what) {
    // The text set here is never empty, so `ok` is false from now on.
    if (error_.empty()) {
        const char* reason = archive_ ? archive_error_string(archive_) : nullptr;
        error_ = "zip, " + what + ": " + (reason ? reason : "errore sconosciuto");
    }
    return false;
}

}  // namespace verdany
