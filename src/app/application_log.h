#pragma once

#include <string>
#include <string_view>

class QDateTime;

namespace verdany {

// The application's sink of the one log: one line per event, the local date and time in
// `logDateFormat`, a space and the message with its control characters escaped. The line goes to
// standard output at once and to the log file through its queue, with the home folder shown as "~"
// there. Callable from any thread; never fails and never waits for the disk.
void writeApplicationLog(const std::string& message);

// The line `writeApplicationLog` writes for `message` at `when`.
std::string logLine(const QDateTime& when, std::string_view message);

}  // namespace verdany
