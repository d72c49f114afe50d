#pragma once

#include <functional>
#include <string>

// The render layer's log: the store, the history files and the renderers write their lines through it.
// The application points the handler at its own log at launch; until then lines go to standard output.
namespace verdany::render_log {

using Handler = std::function<void(const std::string&)>;

// Replaces the handler; an empty handler restores the standard-output fallback. Safe from any thread.
void setLogHandler(Handler handler);

// Passes `text` unchanged to the handler, or prints "HH:mm:ss text" to standard output and flushes it.
void log(const std::string& text);

}  // namespace verdany::render_log
