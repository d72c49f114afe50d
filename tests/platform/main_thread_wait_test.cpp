// Waiting on the main thread for a queue whose jobs may wait for the main thread.

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/main_thread.h"
#include "platform/screen_watch.h"
#include "platform/serial_queue.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

TEST(MainThreadWait, ADrainOnTheMainThreadServesAJobThatWaitsForIt) {
    verdany::test::qtApp();
    SerialQueue queue("verdany.prova");
    bool answered = false;
    queue.async([&] {
        auto reply = std::make_shared<std::promise<void>>();
        std::future<void> done = reply->get_future();
        onMainThread([reply] { reply->set_value(); });
        // A plain drain would keep the main thread from ever answering.
        answered = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    });
    drainServingMainThread(queue);
    EXPECT_TRUE(answered);
}

TEST(MainThreadWait, ADrainOffTheMainThreadWaitsForTheQueue) {
    verdany::test::qtApp();
    SerialQueue queue("verdany.prova");
    bool ran = false;
    std::thread([&] {
        queue.async([&] { ran = true; });
        drainServingMainThread(queue);
        EXPECT_TRUE(ran);
    }).join();
}

TEST(ScreenWatchTest, SleepAndScreenSaverReachTheHandlerAsTheirOwnValues) {
    verdany::test::qtApp();
    std::vector<std::pair<std::optional<bool>, std::optional<bool>>> seen;
    ScreenWatch watch(
        [&](std::optional<bool> asleep, std::optional<bool> saver) { seen.emplace_back(asleep, saver); },
        nullptr);
    watch.prepareForSleep(true);
    watch.screenSaverActive(true);
    watch.prepareForSleep(false);
    using Pair = std::pair<std::optional<bool>, std::optional<bool>>;
    EXPECT_EQ(seen, (std::vector<Pair>{{true, std::nullopt}, {std::nullopt, true}, {false, std::nullopt}}));
    // Without the buses each missing source is named, and the watch goes on.
    for (const std::string& problem : watch.problems()) EXPECT_FALSE(problem.empty());
}

}  // namespace
}  // namespace verdany
