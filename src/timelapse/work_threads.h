#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace verdany {

// A few threads that run the jobs handed to them, each job on the first thread free, in the order
// given; jobs report through what they capture (a promise), since they end in any order. Jobs not yet
// started when the owner lets go are dropped; those running are finished first.
class WorkThreads {
public:
    explicit WorkThreads(size_t count);
    ~WorkThreads();

    WorkThreads(const WorkThreads&) = delete;
    WorkThreads& operator=(const WorkThreads&) = delete;

    // Never blocks: how many jobs wait is up to the caller.
    void run(std::function<void()> job);

private:
    void work();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace verdany
