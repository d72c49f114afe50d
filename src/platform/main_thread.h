#pragma once

#include <functional>

namespace verdany {

class SerialQueue;

// Hands `job` to the Qt main thread's event loop; it runs there after the events already waiting.
// Without an application object there is no main loop and the job is dropped.
void onMainThread(std::function<void()> job);

// Runs `job` on the main thread `seconds` from now (at least one pass of the event loop later).
void onMainThreadAfter(double seconds, std::function<void()> job);

// Waits until every job handed to `queue` before has run. On the main thread it keeps running the jobs
// handed to the main thread meanwhile, so a queued job that waits for the main thread cannot stall both.
void drainServingMainThread(SerialQueue& queue);

// Whether the calling thread is the one that runs the Qt application object.
bool isMainThread();

}  // namespace verdany
