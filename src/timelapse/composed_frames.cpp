/*
 * Paints queued frames on a worker thread and passes each picture to the sinks. add and repeat
 * wait for room and put an entry in waiting_; work takes the entries in turn, paints into last_
 * and reports done or fail. Call finish before destruction when the queued frames matter.
 */
#include "timelapse/composed_frames.h"

#include <algorithm>
#include <utility>

namespace verdany {

ComposedFrames::ComposedFrames(const FrameComposer& composer, std::span<FrameSink* const> sinks, size_t depth)
    : composer_(composer),
      sinks_(sinks),
      waiting_(Handover<std::optional<Frame>>::upTo(std::max<size_t>(depth, 1), true)),
      thread_([this] { work(); }) {}

ComposedFrames::~ComposedFrames() {
    // Stopping comes before joining, or the thread could wait in take() forever.
    waiting_.stop();
    thread_.join();
}

void ComposedFrames::add(Frame frame) {
    if (waiting_.waitForRoom()) waiting_.put(std::move(frame));
}

void ComposedFrames::repeat() {
    if (waiting_.waitForRoom()) waiting_.put(std::nullopt);
}

void ComposedFrames::finish() {
    waiting_.waitTaken();
}

void ComposedFrames::work() {
    while (std::optional<std::optional<Frame>> taken = waiting_.take()) {
        try {
            if (*taken) {
                const Frame& frame = **taken;
                const std::optional<QImage>& plant = frame.plant.get();
                if (!plant) {
                    // Nothing is painted, so last_ stays and a following repeat hands on the
                    // earlier picture.
                    taken.reset();
                    waiting_.done();
                    continue;
                }
                last_ = composer_.paint(*plant, *frame.record, frame.pot, frame.scene);
            }
            // The frame's pictures are let go before the drawing thread hears of the room.
            taken.reset();
            for (FrameSink* sink : sinks_) sink->add(last_);
        } catch (...) {
            waiting_.fail(std::current_exception());
            return;
        }
        waiting_.done();
    }
}

}  // namespace verdany
