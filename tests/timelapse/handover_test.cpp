#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "timelapse/handover.h"

namespace verdany::test {
namespace {

using namespace std::chrono_literals;

// Long enough for a waiting thread to wake on any machine; the cases wait for a condition, never for it.
constexpr auto kPatience = 60s;

// Whether a side still waits after the other has had every chance to let it go; a thread that should
// wait is asked only this briefly, since a fault shows as an answer, not as a timeout.
constexpr auto kStillWaiting = 200ms;

// What a reader saw of a hand-over: the values in the order taken, then the error that ended it.
struct Taken {
    std::vector<int> values;
    std::string error;
};

Taken takeAll(Handover<int>& handover) {
    Taken taken;
    try {
        while (std::optional<int> value = handover.take()) taken.values.push_back(*value);
    } catch (const std::exception& e) {
        taken.error = e.what();
    }
    return taken;
}

// A writer thread putting `values` whenever there is room, then ending with `error` when not empty.
std::thread writer(Handover<int>& handover, std::vector<int> values, std::string error = {}) {
    return std::thread([&handover, values = std::move(values), error = std::move(error)] {
        for (int value : values) {
            if (!handover.waitForRoom()) return;
            handover.put(value);
        }
        handover.end(error.empty() ? nullptr : std::make_exception_ptr(std::runtime_error(error)));
    });
}

struct Case {
    const char* name;
    size_t depth;
    std::vector<int> values;
    std::string error;
};

class HandoverCases : public ::testing::TestWithParam<Case> {};

// Whatever the room between them, the reader takes every value in order, then none or the writer's
// error, and only after the values put before it.
TEST_P(HandoverCases, TakesEveryValueInOrderThenTheEnd) {
    const Case& c = GetParam();
    Handover<int> handover(Handover<int>::upTo(c.depth));
    std::thread thread = writer(handover, c.values, c.error);
    const Taken taken = takeAll(handover);
    thread.join();
    EXPECT_EQ(taken.values, c.values);
    EXPECT_EQ(taken.error, c.error);
    // The end stays: a reader asking again hears it again.
    EXPECT_EQ(takeAll(handover).error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Handover, HandoverCases,
                         ::testing::Values(Case{"nothingToHand", 1, {}, {}},
                                           Case{"oneAtATime", 1, {4, 8, 15, 16, 23, 42}, {}},
                                           Case{"roomForMany", 4, {4, 8, 15, 16, 23, 42}, {}},
                                           Case{"moreRoomThanValues", 64, {1, 2, 3}, {}},
                                           Case{"anErrorAtOnce", 2, {}, "disco pieno"},
                                           Case{"anErrorAfterValues", 2, {1, 2, 3}, "disco pieno"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The writer waits while the room is full and goes on as soon as the reader takes a value.
TEST(Handover, TheWriterWaitsForRoom) {
    Handover<int> handover(Handover<int>::upTo(2));
    for (int value : {1, 2}) {
        ASSERT_TRUE(handover.waitForRoom());
        handover.put(value);
    }
    auto third = std::async(std::launch::async, [&] { return handover.waitForRoom(); });
    EXPECT_EQ(third.wait_for(kStillWaiting), std::future_status::timeout);
    EXPECT_EQ(handover.take(), 1);
    ASSERT_EQ(third.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(third.get());
}

// A bound that counts the value the reader works on keeps the writer waiting until the reader is done.
TEST(Handover, AValueWorkedOnTakesRoomUntilDone) {
    Handover<int> handover(Handover<int>::upTo(1, true));
    ASSERT_TRUE(handover.waitForRoom());
    handover.put(1);
    EXPECT_EQ(handover.take(), 1);
    auto next = std::async(std::launch::async, [&] { return handover.waitForRoom(); });
    EXPECT_EQ(next.wait_for(kStillWaiting), std::future_status::timeout);
    handover.done();
    ASSERT_EQ(next.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(next.get());
}

// A bound of the owner's own sees every value waiting: here, at most one even value at a time.
TEST(Handover, ABoundOfItsOwn) {
    Handover<int> handover([](const std::deque<int>& waiting, bool) {
        return std::count_if(waiting.begin(), waiting.end(), [](int v) { return v % 2 == 0; }) < 1;
    });
    for (int value : {1, 3, 2}) {
        ASSERT_TRUE(handover.waitForRoom());
        handover.put(value);
    }
    auto next = std::async(std::launch::async, [&] { return handover.waitForRoom(); });
    EXPECT_EQ(next.wait_for(kStillWaiting), std::future_status::timeout);
    EXPECT_EQ(handover.take(), 1);
    EXPECT_EQ(next.wait_for(kStillWaiting), std::future_status::timeout);
    EXPECT_EQ(handover.take(), 3);
    EXPECT_EQ(handover.take(), 2);
    ASSERT_EQ(next.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(next.get());
}

// Stopping wakes a writer waiting for room and a reader waiting for a value, so that their threads end.
TEST(Handover, StoppingWakesEitherSide) {
    Handover<int> full(Handover<int>::upTo(1));
    ASSERT_TRUE(full.waitForRoom());
    full.put(1);
    auto writing = std::async(std::launch::async, [&] { return full.waitForRoom(); });
    Handover<int> empty(Handover<int>::upTo(1));
    auto reading = std::async(std::launch::async, [&] { return empty.take(); });
    EXPECT_EQ(writing.wait_for(kStillWaiting), std::future_status::timeout);
    EXPECT_EQ(reading.wait_for(kStillWaiting), std::future_status::timeout);
    full.stop();
    empty.stop();
    ASSERT_EQ(writing.wait_for(kPatience), std::future_status::ready);
    ASSERT_EQ(reading.wait_for(kPatience), std::future_status::ready);
    EXPECT_FALSE(writing.get());
    EXPECT_EQ(reading.get(), std::nullopt);
    // The values left waiting are dropped.
    EXPECT_EQ(full.take(), std::nullopt);
}

// A reader that fails drops what waits and wakes the writer, which throws its error from then on,
// whether it waits for room or for the reader to finish.
TEST(Handover, AReaderFailureReachesTheWriter) {
    Handover<int> handover(Handover<int>::upTo(1));
    ASSERT_TRUE(handover.waitForRoom());
    handover.put(1);
    auto writing = std::async(std::launch::async, [&] { return handover.waitForRoom(); });
    EXPECT_EQ(writing.wait_for(kStillWaiting), std::future_status::timeout);
    handover.fail(std::make_exception_ptr(std::runtime_error("disco pieno")));
    ASSERT_EQ(writing.wait_for(kPatience), std::future_status::ready);
    EXPECT_THROW(writing.get(), std::runtime_error);
    EXPECT_THROW(handover.waitTaken(), std::runtime_error);
}

// Waiting for the reader to take everything ends once it is done with the last value.
TEST(Handover, WaitingUntilEverythingIsTaken) {
    Handover<int> handover(Handover<int>::upTo(4, true));
    for (int value : {1, 2}) {
        ASSERT_TRUE(handover.waitForRoom());
        handover.put(value);
    }
    auto drained = std::async(std::launch::async, [&] { return handover.waitTaken(); });
    EXPECT_EQ(handover.take(), 1);
    handover.done();
    EXPECT_EQ(handover.take(), 2);
    EXPECT_EQ(drained.wait_for(kStillWaiting), std::future_status::timeout);
    handover.done();
    ASSERT_EQ(drained.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(drained.get());
}

}  // namespace
}  // namespace verdany::test
