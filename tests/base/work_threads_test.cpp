#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/work_threads.h"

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

// The jobs for every thread go ahead of those waiting for the first thread free, and run once on each.
TEST(WorkThreads, AJobForEachThreadRunsOnEveryThreadAheadOfTheWaitingOnes) {
    std::mutex lock;
    std::vector<std::string> done;
    std::set<std::thread::id> ranOn;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> blocked;
    {
        WorkThreads threads(1);
        threads.run([&blocked, released] {
            blocked.set_value();
            released.wait();
        });
        blocked.get_future().wait();
        threads.run([&] {
            const std::lock_guard<std::mutex> guard(lock);
            done.push_back("waiting");
        });
        threads.runOnEach([&] {
            const std::lock_guard<std::mutex> guard(lock);
            done.push_back("on each");
        });
        std::promise<void> last;
        threads.run([&last] { last.set_value(); });
        release.set_value();
        ASSERT_EQ(last.get_future().wait_for(kPatience), std::future_status::ready);
    }
    EXPECT_EQ(done, (std::vector<std::string>{"on each", "waiting"}));

    std::atomic<int> calls{0};
    std::promise<void> all;
    {
        WorkThreads threads(3);
        threads.runOnEach([&] {
            {
                const std::lock_guard<std::mutex> guard(lock);
                ranOn.insert(std::this_thread::get_id());
            }
            if (++calls == 3) all.set_value();
        });
        ASSERT_EQ(all.get_future().wait_for(kPatience), std::future_status::ready);
    }
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ranOn.size(), 3u);
    EXPECT_FALSE(ranOn.contains(std::this_thread::get_id()));
}

TEST(WorkThreads, ForEachRunsEveryIndexOnceOnTheCallerAndTheThreads) {
    struct Row {
        const char* name;
        size_t count;
        size_t threads;
    };
    const Row rows[] = {
        {"nothing to do", 0, 3}, {"one index", 1, 3},          {"no threads", 5, 0},
        {"one thread", 5, 1},    {"fewer than threads", 2, 6}, {"more than threads", 40, 3},
    };
    for (const Row& row : rows) {
        WorkThreads threads(row.threads);
        // The threads kept, and the caller: no other thread may run a piece.
        std::set<std::thread::id> allowed{std::this_thread::get_id()};
        std::mutex allowedLock;
        std::promise<void> known;
        std::atomic<size_t> told{0};
        if (row.threads == 0) known.set_value();
        threads.runOnEach([&] {
            {
                const std::lock_guard<std::mutex> guard(allowedLock);
                allowed.insert(std::this_thread::get_id());
            }
            if (++told == row.threads) known.set_value();
        });
        ASSERT_EQ(known.get_future().wait_for(kPatience), std::future_status::ready) << row.name;
        // Run twice, so that a batch that left its helpers behind shows in the next one.
        for (int round = 0; round < 2; ++round) {
            std::vector<std::atomic<int>> runs(row.count);
            std::mutex lock;
            std::set<std::thread::id> ranOn;
            threads.forEach(row.count, [&](size_t i) {
                ++runs[i];
                const std::lock_guard<std::mutex> guard(lock);
                ranOn.insert(std::this_thread::get_id());
            });
            for (size_t i = 0; i < row.count; ++i) EXPECT_EQ(runs[i], 1) << row.name << ", index " << i;
            EXPECT_LE(ranOn.size(), row.threads + 1) << row.name;
            for (const std::thread::id id : ranOn) EXPECT_TRUE(allowed.contains(id)) << row.name;
            if (row.threads == 0 || row.count == 1) {
                EXPECT_EQ(ranOn, (std::set<std::thread::id>{std::this_thread::get_id()}))
                    << row.name << ": on the calling thread alone";
            }
        }
    }
}

// Three pieces each wait until all three have started, which only the caller and two threads can do.
TEST(WorkThreads, ForEachRunsThePiecesSideBySide) {
    WorkThreads threads(2);
    std::mutex lock;
    std::condition_variable changed;
    int started = 0;
    std::vector<int> met(3, 0);
    threads.forEach(3, [&](size_t i) {
        std::unique_lock<std::mutex> guard(lock);
        ++started;
        changed.notify_all();
        met[i] = changed.wait_for(guard, kPatience, [&] { return started == 3; }) ? 1 : 0;
    });
    EXPECT_EQ(met, (std::vector<int>{1, 1, 1}));
}

TEST(WorkThreads, ForEachRethrowsAFailureOnceEveryOtherIndexHasRun) {
    WorkThreads threads(3);
    std::atomic<int> ran{0};
    EXPECT_THROW(threads.forEach(12,
                                 [&](size_t i) {
                                     if (i == 4) throw std::runtime_error("index 4");
                                     ++ran;
                                 }),
                 std::runtime_error);
    EXPECT_EQ(ran, 11);
    // The threads serve the next batch as before.
    threads.forEach(4, [&](size_t) { ++ran; });
    EXPECT_EQ(ran, 15);
}

}  // namespace
}  // namespace verdany::test
