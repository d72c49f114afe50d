#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace verdany {

// One worker thread that runs jobs one at a time in the order they were handed over.
// Destroying the queue runs every job already handed over, then stops the thread.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // Hands `job` over and returns at once. A job that throws ends the process.
    void async(std::function<void()> job);

    // Runs `job` on the queue after everything handed over before it and waits for it; an exception
    // of the job is rethrown here. Calling it from a job of the same queue would wait for itself, so
    // that aborts with a message.
    void sync(const std::function<void()>& job);

    // Waits until every job handed over before has run.
    void drain();

    // Whether the calling thread is this queue's worker.
    bool isCurrent() const;

private:
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace verdany
