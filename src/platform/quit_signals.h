#pragma once

#include <functional>

namespace verdany {

// Turns SIGTERM, SIGINT and SIGHUP into calls of `received` with the signal's number on the Qt main
// thread, where the ordinary quit can run; the handler itself only writes to a pipe. Install once, on
// the main thread, after the application object exists. Returns false when the pipe or the handlers
// could not be set up (the signals then keep their default action).
bool installQuitSignals(std::function<void(int signal)> received);

// "SIGTERM", "SIGINT", ... for log lines.
const char* signalName(int signal);

}  // namespace verdany
