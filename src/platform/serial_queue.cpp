/*
 * Runs jobs in order on one worker thread. `async` appends to `jobs_` under the mutex and wakes
 * `run`, which takes jobs off the front; `sync` and `drain` are built on `async`, so they keep
 * their place in the same order.
 */
#include "platform/serial_queue.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace verdany {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] { run(); });
    // Linux keeps at most 15 characters of a thread name; the end of the label is the telling part.
    std::string name = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
    pthread_setname_np(thread_.native_handle(), name.c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep. The queue must not be destroyed from one of its own jobs, as a thread
        // cannot join itself.
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialQueue::async(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SerialQueue::sync(const std::function<void()>& job) {
    if (isCurrent()) {
        std::fprintf(stderr, "SerialQueue::sync called from a job of its own queue \"%s\"\n", label_.c_str());
        std::abort();
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr failure;
    // Capturing locals by reference works because this frame waits until the job is done.
    async([&] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        // The lock is held through the notify: the waiter could otherwise see `done`, return and
        // destroy the condition variable while it is still being signalled.
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
    if (failure) std::rethrow_exception(failure);
}

void SerialQueue::drain() {
    sync([] {});
}

bool SerialQueue::isCurrent() const {
    return std::this_thread::get_id() == thread_.get_id();
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing is left to run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run with the mutex released, so that a job can hand over further jobs and other threads
        // are not held up.
        job();
    }
}

}  // namespace verdany
