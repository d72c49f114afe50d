/*
 * Reads and replaces the credential as one small file. Reading checks the opened file before
 * taking its text, and writing fills a temporary file that is then renamed over the old one.
 */
#include "gifts/gift_credential.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace verdany {

std::optional<std::string> GiftCredential::read() const {
    const int fd = open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::string text;
    // Checked on the open descriptor, so the answers concern the very file that is read, even if
    // the path is replaced meanwhile.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0 &&
        info.st_uid == getuid() && info.st_size <= 4096) {
        text.resize(static_cast<size_t>(info.st_size));
        if (::read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) text.clear();
    }
    close(fd);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) return std::nullopt;
    return text;
}

bool GiftCredential::write(const std::string& credential) const {
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    // In the same folder, since rename cannot replace a file across file systems.
    std::string temporary = (file_.parent_path() / ".credenziale-XXXXXX").string();
    // mkstemp makes the file 0600 from its first byte on.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    // Synced before the rename, so the new name does not precede its contents on disk.
    bool ok = ::write(fd, credential.data(), credential.size()) == static_cast<ssize_t>(credential.size()) &&
              fsync(fd) == 0;
    // close comes first in the condition so that it runs after a failed write too.
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temporary.c_str(), file_.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

void GiftCredential::erase() const {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
}

}  // namespace verdany
