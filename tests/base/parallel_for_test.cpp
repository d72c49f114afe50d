/*
 * Checks that parallelFor runs each index exactly once, within the number of threads asked for,
 * and that an exception in one index reaches the caller without costing the others their turn.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/parallel_for.h"

namespace verdany {
namespace {

TEST(ParallelForTest, EveryIndexRunsOnceWhateverTheThreads) {
    struct Row {
        const char* name;
        size_t count;
        size_t threads;
    };
    const Row rows[] = {
        {"nothing to do", 0, 4}, {"one index", 1, 4},          {"no threads asked", 5, 0},
        {"one thread", 5, 1},    {"fewer than threads", 3, 8}, {"more than threads", 40, 3},
    };
    for (const Row& row : rows) {
        // Atomic counters, since several threads write here; each starts at zero.
        std::vector<std::atomic<int>> runs(row.count);
        std::mutex lock;
        std::set<std::thread::id> threads;
        parallelFor(row.count, row.threads, [&](size_t i) {
            ++runs[i];
            const std::lock_guard<std::mutex> hold(lock);
            threads.insert(std::this_thread::get_id());
        });
        for (size_t i = 0; i < row.count; ++i) EXPECT_EQ(runs[i], 1) << row.name << ", index " << i;
        // An upper bound only: a quick thread may take several indexes. Zero threads count as one.
        EXPECT_LE(threads.size(), std::max<size_t>(row.threads, 1)) << row.name;
        // With no work there is no thread to look for, hence the test on count.
        if (row.threads <= 1 && row.count > 0) {
            EXPECT_TRUE(threads.contains(std::this_thread::get_id()))
                << row.name << ": on the calling thread";
        }
    }
}

TEST(ParallelForTest, AFailureIsRethrownOnceEveryOtherIndexHasRun) {
    std::atomic<int> ran{0};
    EXPECT_THROW(parallelFor(12, 3,
                             [&](size_t i) {
                                 if (i == 4) throw std::runtime_error("index 4");
                                 ++ran;
                             }),
                 std::runtime_error);
    // Twelve indexes less the one that threw.
    EXPECT_EQ(ran, 11);
}

}  // namespace
}  // namespace verdany
