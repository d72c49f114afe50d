#pragma once

#include <functional>
#include <optional>

namespace verdany {

// How long a quit that a signal asked for may take before the process ends without finishing it: the
// main thread must take the request up within `answerSeconds` (it may be stuck in a read or a long
// job), and the quit must be done within `quitSeconds` (a queue it waits for may never drain). A second
// signal ends the process at once.
struct QuitDeadlines {
    double answerSeconds = 5;
    double quitSeconds = 30;
};

// Turns SIGTERM, SIGINT and SIGHUP into calls of `received` with the signal's number on the Qt main
// thread, where the ordinary quit can run; the handler itself only writes to a pipe. With `deadlines`, a
// watchdog thread ends the process, logged, when that quit does not come to an end in time, so that a
// signal is always honoured. Install once, on the main thread, after the application object exists.
// Returns false when the pipe or the handlers could not be set up (the signals then keep their default
// action).
bool installQuitSignals(std::function<void(int signal)> received,
                        std::optional<QuitDeadlines> deadlines = std::nullopt);

// "SIGTERM", "SIGINT", ... for log lines.
const char* signalName(int signal);

}  // namespace verdany
