#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/serial_queue.h"

namespace verdany {

// The log file "verdany.log" and its one previous generation "verdany.1.log". Lines are appended on a
// serial queue of the file's own, so callers never wait for the disk; the file stays open between lines
// and is rotated once it grows beyond `rotationBytes`.
class LogFile {
public:
    static constexpr int64_t rotationBytes = 5'242'880;

    // The application's log under $XDG_STATE_HOME/<appFolder>, made on first use and kept to the end of
    // the process; what it still holds is written out when the process exits.
    static LogFile& shared();

    LogFile(std::filesystem::path dir, std::string home);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    const std::filesystem::path& url() const { return url_; }
    const std::filesystem::path& previousURL() const { return previousURL_; }
    // The user's home folder, shown as "~" in the file.
    const std::string& home() const { return home_; }

    // Hands `text` (a finished file line with its newline) to the queue, which appends it.
    void write(std::string text);
    // Waits until everything handed over before is written and asks the system to commit the file.
    // Must not be called from the log's own queue.
    void flush();
    // Writes what was handed over before, commits and closes the file, and takes no line from then on,
    // so that the log's folder can be removed without a late line making it again. Must not be called
    // from the log's own queue.
    void stop();

private:
    void append(const std::string& text);  // on queue_
    void rotate();                         // on queue_

    std::filesystem::path dir_;
    std::filesystem::path url_;
    std::filesystem::path previousURL_;
    std::string home_;
    int handle_ = -1;       // belongs to queue_
    bool stopped_ = false;  // belongs to queue_
    SerialQueue queue_{"verdany.registro"};
};

}  // namespace verdany
