/*
 * Appends log text to a file from a serial queue and keeps one older generation. Writing only
 * queues the text, while flushing and stopping wait on the same queue and so come after all
 * earlier lines. The file is opened by the first append that finds it closed, including the one
 * after a rotation.
 */
#include "app/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "app/app_globals.h"
#include "platform/xdg_folders.h"

namespace verdany {
namespace {

LogFile* sharedFile = nullptr;

// A plain function, as std::atexit takes no captures; it reaches the file through sharedFile,
// which is set before the registration.
void flushSharedFile() {
    sharedFile->flush();
}

}  // namespace

LogFile& LogFile::shared() {
    // Never destroyed: queues and timers may still log while the process's statics are torn down.
    static LogFile* file = [] {
        sharedFile = new LogFile(XdgFolders::stateHome() / appFolder, XdgFolders::home().string());
        std::atexit(flushSharedFile);
        return sharedFile;
    }();
    return *file;
}

// dir_ is declared before both paths and so initialized first; they must build on it, as the
// parameter has been moved from.
LogFile::LogFile(std::filesystem::path dir, std::string home)
    : dir_(std::move(dir)),
      url_(dir_ / "verdany.log"),
      previousURL_(dir_ / "verdany.1.log"),
      home_(std::move(home)) {}

LogFile::~LogFile() {
    queue_.drain();
    if (handle_ >= 0) ::close(handle_);
}

void LogFile::write(std::string text) {
    queue_.async([this, text = std::move(text)] { append(text); });
}

void LogFile::flush() {
    queue_.sync([this] {
        if (handle_ >= 0) ::fsync(handle_);
    });
}

void LogFile::stop() {
    queue_.sync([this] {
        stopped_ = true;
        if (handle_ < 0) return;
        ::fsync(handle_);
        ::close(handle_);
        // Keeps the destructor from closing the descriptor a second time.
        handle_ = -1;
    });
}

void LogFile::append(const std::string& text) {
    if (stopped_) return;
    if (handle_ < 0) {
        std::error_code error;
        std::filesystem::create_directories(dir_, error);
        int fd;
        do {
            fd = ::open(url_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return;  // the line is lost to the file; the next one tries again
        handle_ = fd;
    }
    // A write may take only part of the text, so the loop goes on from there; on an error other
    // than EINTR the rest is dropped.
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(handle_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // After an append the offset is the file's size. Exactly 5,242,880 bytes stay; one more
    // rotates, after the whole text is in.
    off_t offset = ::lseek(handle_, 0, SEEK_CUR);
    if (offset >= 0 && offset > rotationBytes) rotate();
}

void LogFile::rotate() {
    ::close(handle_);
    handle_ = -1;
    std::error_code error;
    std::filesystem::remove(previousURL_, error);
    // If the rename fails, the next append reopens the same file and goes on adding to it.
    std::filesystem::rename(url_, previousURL_, error);
}

}  // namespace verdany
