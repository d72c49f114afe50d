#pragma once

#include <functional>

namespace verdany {

// Hands `job` to the Qt main thread's event loop; it runs there after the events already waiting.
// Without an application object there is no main loop and the job is dropped.
void onMainThread(std::function<void()> job);

// Runs `job` on the main thread `seconds` from now (at least one pass of the event loop later).
void onMainThreadAfter(double seconds, std::function<void()> job);

// Whether the calling thread is the one that runs the Qt application object.
bool isMainThread();

}  // namespace verdany
