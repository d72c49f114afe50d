#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "timelapse/queued_sink.h"

namespace verdany::test {
namespace {

// A sink that writes down the frames it got, by their width, and what it was told; `add` waits while
// the gate is shut and throws for a frame of the width given.
class GatedSink final : public FrameSink {
public:
    void add(const QImage& frame) override {
        std::unique_lock<std::mutex> guard(lock);
        ++entered;
        changed.notify_all();
        changed.wait(guard, [&] { return open; });
        if (frame.width() == failAt) throw std::runtime_error("disco pieno");
        widths.push_back(frame.width());
    }
    void finish() override { events.push_back("finish"); }
    void cancel() noexcept override { events.push_back("cancel"); }

    void setOpen(bool value) {
        std::lock_guard<std::mutex> guard(lock);
        open = value;
        changed.notify_all();
    }
    // Waits until `add` has been entered `count` times.
    bool waitEntered(int count) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return entered >= count; });
    }

    std::mutex lock;
    std::condition_variable changed;
    bool open = true;
    int entered = 0;
    int failAt = -1;
    std::vector<int> widths;
    std::vector<std::string> events;
};

QImage frameOfWidth(int width) {
    QImage frame(width, 1, QImage::Format_RGBA8888_Premultiplied);
    frame.fill(Qt::green);
    return frame;
}

TEST(QueuedSink, WritesEveryFrameInOrderThenFinishes) {
    GatedSink sink;
    sink.setOpen(false);
    {
        QueuedSink queue(sink, 2);
        queue.add(frameOfWidth(1));
        ASSERT_TRUE(sink.waitEntered(1));
        // The gate holds the first frame; the queue takes one more before `add` has to wait.
        queue.add(frameOfWidth(2));
        sink.setOpen(true);
        for (int w = 3; w <= 9; ++w) queue.add(frameOfWidth(w));
        queue.finish();
        EXPECT_EQ(sink.widths, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_EQ(sink.events, std::vector<std::string>{"finish"});
    }
    // Once finished, going out of scope cancels nothing.
    EXPECT_EQ(sink.events, std::vector<std::string>{"finish"});
}

TEST(QueuedSink, AnErrorOfTheSinkReachesTheFilmAndStopsTheFramesAfterIt) {
    GatedSink sink;
    sink.failAt = 3;
    QueuedSink queue(sink);
    EXPECT_THROW(
        {
            for (int w = 1; w <= 50; ++w) queue.add(frameOfWidth(w));
            queue.finish();
        },
        std::runtime_error);
    EXPECT_EQ(sink.widths, (std::vector<int>{1, 2}));
    EXPECT_TRUE(sink.events.empty());
    queue.cancel();
    EXPECT_EQ(sink.events, std::vector<std::string>{"cancel"});
}

// The last frames fit in the queue, so only `finish` can hear that the sink failed on one of them;
// it throws that error and leaves the other sink unfinished.
TEST(QueuedSink, AnErrorOnTheLastFrameReachesTheFinish) {
    GatedSink sink;
    sink.failAt = 2;
    QueuedSink queue(sink, 3);
    queue.add(frameOfWidth(1));
    queue.add(frameOfWidth(2));
    EXPECT_THROW(queue.finish(), std::runtime_error);
    EXPECT_EQ(sink.widths, std::vector<int>{1});
    EXPECT_TRUE(sink.events.empty());
    // A second try hears the same error.
    EXPECT_THROW(queue.finish(), std::runtime_error);
    queue.cancel();
    EXPECT_EQ(sink.events, std::vector<std::string>{"cancel"});
}

TEST(QueuedSink, CancellingDropsTheWaitingFrames) {
    GatedSink sink;
    sink.setOpen(false);
    QueuedSink queue(sink, 3);
    const QImage second = frameOfWidth(2);
    queue.add(frameOfWidth(1));
    queue.add(second);
    queue.add(frameOfWidth(3));
    ASSERT_TRUE(sink.waitEntered(1));
    // The gate opens once the cancel has let go of the waiting frames, which the queue shared with
    // `second`; the frame the sink holds is finished, the waiting ones are never written.
    std::thread opener([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!second.isDetached() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sink.setOpen(true);
    });
    queue.cancel();
    opener.join();
    EXPECT_EQ(sink.widths, std::vector<int>{1});
    EXPECT_EQ(sink.events, std::vector<std::string>{"cancel"});
}

}  // namespace
}  // namespace verdany::test
