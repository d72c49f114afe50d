/*
 * Pins down what callers may rely on from SerialQueue: jobs run one at a time in the order handed
 * over, `drain` and `sync` wait for earlier ones, and destruction still runs what is pending. Most
 * tests hand over jobs that write plain local variables and read them only after `drain` or `sync`
 * has returned, which is what makes the missing locks correct.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/serial_queue.h"

namespace verdany {
namespace {

TEST(SerialQueueTest, RunsJobsOneAtATimeInTheOrderHandedOver) {
    SerialQueue queue("test.order");
    std::vector<int> order;  // touched only by the queue's jobs, read after the drain
    std::atomic<int> running{0};
    bool overlapped = false;
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            // A count other than 0 before the increment means another job was between its
            // fetch_add and fetch_sub.
            if (running.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            // Jobs 0, 50, 100 and 150 linger, giving a second runner, if there were one, time to
            // overtake.
            if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            running.fetch_sub(1);
        });
    }
    queue.drain();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
}

TEST(SerialQueueTest, KeepsEachThreadsOrderWhenSeveralHandOver) {
    SerialQueue queue("test.threads");
    std::vector<std::pair<int, int>> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) queue.async([&, t, i] { seen.emplace_back(t, i); });
        });
    }
    // All threads must have handed over their jobs before the drain, or it could return with some
    // of the 400 still to come.
    for (auto& thread : threads) thread.join();
    queue.drain();
    ASSERT_EQ(seen.size(), 400u);
    int next[4] = {0, 0, 0, 0};
    // Threads may interleave, but each one's numbers must rise by one. For (0,0), (2,0), (0,1) the
    // counters of threads 0 and 2 go to 1, then thread 0 expects 1.
    for (auto [t, i] : seen) EXPECT_EQ(i, next[t]++);
}

TEST(SerialQueueTest, SyncRunsOnTheQueueAfterEarlierJobsAndRethrows) {
    SerialQueue queue("test.sync");
    std::atomic<bool> earlierDone{false};
    // The sleep keeps this job unfinished while `sync` is called, so `sync` really has something
    // to wait for.
    queue.async([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        earlierDone = true;
    });
    bool onQueue = false;
    bool sawEarlier = false;
    queue.sync([&] {
        onQueue = queue.isCurrent();
        sawEarlier = earlierDone.load();
    });
    EXPECT_TRUE(onQueue);
    EXPECT_TRUE(sawEarlier);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("no"); }), std::runtime_error);
    // The queue goes on after a failed job.
    int after = 0;
    queue.sync([&] { after = 1; });
    EXPECT_EQ(after, 1);
}

TEST(SerialQueueTest, DrainWaitsForJobsThatHandOverToAnotherQueue) {
    // The quit's pattern: a work job hands history jobs on; draining work first, then history,
    // leaves nothing behind on either. The history job waits until the test has looked, so the order
    // does not depend on how the threads are scheduled.
    SerialQueue work("test.work");
    SerialQueue history("test.history");
    std::mutex mutex;
    std::vector<std::string> events;
    auto note = [&](std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    };
    auto seen = [&] {
        std::lock_guard lock(mutex);
        return events;
    };
    std::promise<void> looked;
    // A shared_future can be copied into both nested jobs; a plain future could only be moved.
    std::shared_future<void> mayRun = looked.get_future().share();
    work.async([&, mayRun] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        note("work");
        history.async([&, mayRun] {
            mayRun.wait();
            note("history");
        });
    });
    // Once this returns, the work job's call to history.async has happened too. Draining history
    // first could find it still empty.
    work.drain();
    EXPECT_EQ(seen(), std::vector<std::string>{"work"});
    looked.set_value();
    history.drain();
    EXPECT_EQ(seen(), (std::vector<std::string>{"work", "history"}));
}

TEST(SerialQueueTest, DestroyingTheQueueRunsWhatWasHandedOver) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("test.destroy");
        // Holds the queue busy so that the fifty jobs are likely still waiting when the destructor
        // starts.
        queue.async([&] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
        for (int i = 0; i < 50; ++i) queue.async([&] { ran.fetch_add(1); });
    }
    EXPECT_EQ(ran.load(), 50);
}

TEST(SerialQueueDeathTest, SyncFromItsOwnQueueAbortsInsteadOfHanging) {
    // This style starts the test program afresh for the statement instead of continuing in a bare
    // fork, which suits code that uses threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SerialQueue queue("test.self");
            queue.sync([&] { queue.sync([] {}); });
        },
        "its own queue");
}

}  // namespace
}  // namespace verdany
