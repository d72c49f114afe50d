#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "timelapse/work_threads.h"

namespace verdany::test {
namespace {

using namespace std::chrono_literals;

// Long enough for a waiting thread to wake on any machine; the cases wait for a condition, never for it.
constexpr auto kPatience = 60s;

// Jobs run side by side: each of three waits until all three have started, which only three threads can do.
TEST(WorkThreads, JobsRunSideBySide) {
    std::mutex lock;
    std::condition_variable changed;
    int started = 0;
    std::vector<std::future<bool>> met;
    {
        WorkThreads threads(3);
        for (int k = 0; k < 3; ++k) {
            auto promise = std::make_shared<std::promise<bool>>();
            met.push_back(promise->get_future());
            threads.run([&, promise] {
                std::unique_lock<std::mutex> guard(lock);
                ++started;
                changed.notify_all();
                promise->set_value(changed.wait_for(guard, kPatience, [&] { return started == 3; }));
            });
        }
        for (auto& one : met) ASSERT_EQ(one.wait_for(kPatience), std::future_status::ready);
    }
    for (auto& one : met) EXPECT_TRUE(one.get());
}

// One thread runs the jobs in the order given.
TEST(WorkThreads, OneThreadRunsTheJobsInOrder) {
    std::vector<int> done;
    std::promise<void> last;
    {
        WorkThreads threads(1);
        for (int k = 0; k < 6; ++k) threads.run([&done, k] { done.push_back(k); });
        threads.run([&last] { last.set_value(); });
        ASSERT_EQ(last.get_future().wait_for(kPatience), std::future_status::ready);
    }
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace verdany::test
