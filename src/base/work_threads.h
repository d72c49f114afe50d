#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace verdany {

// A few threads kept for the jobs handed to them, each job on the first thread free, in the order
// given; jobs report through what they capture (a promise), since they end in any order. What a thread
// keeps of its own (a drawing context with the programs it has built) thus serves every job it runs.
// Jobs not yet started when the owner lets go are dropped; those running are finished first.
class WorkThreads {
public:
    explicit WorkThreads(size_t count);
    ~WorkThreads();

    WorkThreads(const WorkThreads&) = delete;
    WorkThreads& operator=(const WorkThreads&) = delete;

    size_t count() const { return threads_.size(); }

    // Never blocks: how many jobs wait is up to the caller.
    void run(std::function<void()> job);

    // Runs `job` once on every one of the threads, before the jobs `run` hands them later: for what each
    // thread's own state has to let go of. Never blocks.
    void runOnEach(const std::function<void()>& job);

    // Runs `body` once for every index below `count`, on the calling thread and on as many of these
    // threads as there are indices beyond the first, and returns when every call has returned: the
    // pieces of one job, each writing its own result, so that the job waits for the largest piece
    // rather than for their sum. The first exception a call throws is rethrown here, once all have
    // ended. Never from one of these threads, whose help it would wait for.
    void forEach(size_t count, const std::function<void(size_t)>& body);

private:
    void work(size_t index);

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    // The jobs for one thread alone, by thread.
    std::vector<std::deque<std::function<void()>>> own_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace verdany
