/*
 * Keeps a fixed set of threads that sleep on one condition variable and take jobs from a shared
 * queue and one queue per thread, all guarded by lock_. run and runOnEach fill the queues, and
 * work drains them until the destructor sets stopping_. forEach builds a batch on top of run,
 * sharing one PieceClaims between the helpers and the caller.
 */
#include "base/work_threads.h"

#include <algorithm>
#include <utility>

#include "base/piece_claims.h"

namespace verdany {

// own_ gets its full size before the first thread starts, because each thread keeps a reference to
// its own element.
WorkThreads::WorkThreads(size_t count) : own_(count) {
    threads_.reserve(count);
    for (size_t i = 0; i < count; ++i) threads_.emplace_back([this, i] { work(i); });
}

WorkThreads::~WorkThreads() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        jobs_.clear();
        for (auto& own : own_) own.clear();
        changed_.notify_all();
    }
    for (std::thread& thread : threads_) thread.join();
}

void WorkThreads::run(std::function<void()> job) {
    std::lock_guard<std::mutex> guard(lock_);
    jobs_.push_back(std::move(job));
    changed_.notify_one();
}

void WorkThreads::runOnEach(const std::function<void()>& job) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& own : own_) own.push_back(job);
    // Wakes all, since a thread's own queue can be served by that thread alone.
    changed_.notify_all();
}

void WorkThreads::forEach(size_t count, const std::function<void(size_t)>& body) {
    PieceClaims claims(count, body);
    std::mutex batchLock;
    std::condition_variable ended;
    // With 3 threads, 5 pieces ask for 3 helpers, 2 pieces for 1, and one piece or none for no
    // helper.
    size_t helping = std::min(threads_.size(), count > 0 ? count - 1 : 0);
    for (size_t k = helping; k > 0; --k) {
        run([&] {
            claims.work();
            const std::lock_guard<std::mutex> hold(batchLock);
            // Notifying under batchLock keeps the caller from returning and destroying ended while
            // it is still in use.
            if (--helping == 0) ended.notify_all();
        });
    }
    claims.work();
    // A helper that starts late finds nothing left to do, yet reads the state on this stack: it is
    // waited for all the same.
    std::unique_lock<std::mutex> guard(batchLock);
    ended.wait(guard, [&] { return helping == 0; });
    claims.rethrowFailure();
}

void WorkThreads::work(size_t index) {
    std::unique_lock<std::mutex> guard(lock_);
    std::deque<std::function<void()>>& own = own_[index];
    for (;;) {
        changed_.wait(guard, [&] { return stopping_ || !own.empty() || !jobs_.empty(); });
        // Checked before a job is taken, so stopping wins over waiting work.
        if (stopping_) return;
        std::deque<std::function<void()>>& from = own.empty() ? jobs_ : own;
        std::function<void()> job = std::move(from.front());
        from.pop_front();
        guard.unlock();
        // Runs unlocked so that other threads can take jobs and this one can add more. An
        // exception leaving the job would end the process.
        job();
        // The job's captures go before the lock is taken again: they may hold much.
        job = nullptr;
        guard.lock();
    }
}

}  // namespace verdany
