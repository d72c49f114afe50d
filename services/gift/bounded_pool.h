#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace verdany {

// The workers that serve connections: a fixed number of threads and a queue of bounded length. When the
// queue is full the accepting thread waits, so that connections beyond it stay in the kernel's backlog
// instead of in memory, however many clients come at once.
class BoundedPool final : public httplib::TaskQueue {
public:
    BoundedPool(size_t workers, size_t queueLength);
    ~BoundedPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

private:
    void work();

    size_t queueLength_;
    std::mutex lock_;
    std::condition_variable jobReady_;
    std::condition_variable roomReady_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

}  // namespace verdany
