#pragma once

#include <string>
#include <string_view>

class QDateTime;

namespace verdany {

// The application log: one line per event, the local date and time in `logDateFormat`, a space and
// the message. The line goes to standard output at once and to the log file through its queue, with
// the home folder shown as "~" there. Callable from any thread; never fails and never waits for disk.
void log(const std::string& message);

// The line `log` writes for `message` at `when`. Control characters and line separators in the message
// are escaped, so outside text (a plant's name, a file name) cannot split or forge lines.
std::string logLine(const QDateTime& when, std::string_view message);

// `message` with every control character written as an escape: "\n", "\r", "\t", "\x1b", and the
// Unicode ones (C1 controls, U+2028, U+2029) as "\u0085". Everything else stays as it is.
std::string escapeControls(std::string_view message);

// `line` with every occurrence of `home` written as "~". A home of "/" or none leaves the line alone.
std::string homeAsTilde(std::string_view line, std::string_view home);

}  // namespace verdany
