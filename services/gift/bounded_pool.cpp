/*
 * Runs jobs on a fixed set of threads. One mutex guards the queue and the stop flag; enqueue waits
 * on roomReady_ and work on jobReady_, each woken by the other side.
 */
#include "gift/bounded_pool.h"

namespace verdany {

BoundedPool::BoundedPool(size_t workers, size_t queueLength) : queueLength_(queueLength) {
    for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

BoundedPool::~BoundedPool() {
    shutdown();
}

void BoundedPool::enqueue(std::function<void()> job) {
    std::unique_lock lock(lock_);
    roomReady_.wait(lock, [&] { return jobs_.size() < queueLength_ || stopping_; });
    // Even while stopping the job runs: it owns a connection's socket, which it closes.
    jobs_.push_back(std::move(job));
    jobReady_.notify_one();
}

void BoundedPool::shutdown() {
    {
        std::lock_guard lock(lock_);
        // Lets the destructor follow an earlier shutdown without joining twice.
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
    }
    jobReady_.notify_all();
    roomReady_.notify_all();
    // Joined without the lock, which the workers need to take the remaining jobs.
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

void BoundedPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(lock_);
            jobReady_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
            // An empty queue here means stopping, so queued jobs are finished first.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        roomReady_.notify_one();
        job();
    }
}

}  // namespace verdany
