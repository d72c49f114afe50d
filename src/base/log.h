#pragma once

#include <functional>
#include <string>

namespace verdany {

// Where the lines of the one log go. The application points it at its log file once it starts; until
// then, and in programs that set none, lines go to standard output.
using LogSink = std::function<void(const std::string& message)>;

// Replaces the sink; an empty sink restores the standard-output fallback. Safe from any thread.
void setLogSink(LogSink sink);

// Logs one event: passes `message` unchanged to the sink, or prints "HH:MM:SS message" to standard
// output. Callable from any thread; never fails.
void log(const std::string& message);

}  // namespace verdany
