/*
 * A fixed set of threads shares one queue, one lock and one stop flag, and sleeps on a condition
 * until a job or the stop arrives.
 */
#include "timelapse/work_threads.h"

#include <utility>

namespace verdany {

WorkThreads::WorkThreads(size_t count) {
    threads_.reserve(count);
    for (size_t i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
}

WorkThreads::~WorkThreads() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        jobs_.clear();
        changed_.notify_all();
    }
    for (std::thread& thread : threads_) thread.join();
}

void WorkThreads::run(std::function<void()> job) {
    std::lock_guard<std::mutex> guard(lock_);
    jobs_.push_back(std::move(job));
    changed_.notify_one();
}

void WorkThreads::work() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        // The condition is tested under the lock, so a job queued before the wait is not missed.
        changed_.wait(guard, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Unlocked, other threads can take jobs meanwhile, and a job may itself call `run`.
        guard.unlock();
        job();
        // The job's captures go before the lock is taken again: they may hold much.
        job = nullptr;
        guard.lock();
    }
}

}  // namespace verdany
