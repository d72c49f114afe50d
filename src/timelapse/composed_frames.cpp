#include "timelapse/composed_frames.h"

#include <algorithm>
#include <utility>

namespace verdany {

ComposedFrames::ComposedFrames(const FrameComposer& composer, std::span<FrameSink* const> sinks, size_t depth)
    : composer_(composer), sinks_(sinks), depth_(std::max<size_t>(depth, 1)), thread_([this] { work(); }) {}

ComposedFrames::~ComposedFrames() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        waiting_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

void ComposedFrames::add(Frame frame) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return waiting_.size() + (busy_ ? 1 : 0) < depth_ || error_; });
    if (error_) std::rethrow_exception(error_);
    waiting_.emplace_back(std::move(frame));
    changed_.notify_all();
}

void ComposedFrames::repeat() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return waiting_.size() + (busy_ ? 1 : 0) < depth_ || error_; });
    if (error_) std::rethrow_exception(error_);
    waiting_.emplace_back(std::nullopt);
    changed_.notify_all();
}

void ComposedFrames::finish() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return (waiting_.empty() && !busy_) || error_; });
    if (error_) std::rethrow_exception(error_);
}

void ComposedFrames::work() {
    while (true) {
        std::optional<Frame> frame;
        {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait(guard, [&] { return stopping_ || !waiting_.empty(); });
            if (stopping_) return;
            frame = std::move(waiting_.front());
            waiting_.pop_front();
            busy_ = true;
        }
        try {
            if (frame) last_ = composer_.paint(frame->plant, *frame->record, frame->pot, frame->scene);
            // The frame's pictures are let go before the drawing thread hears of the room.
            frame.reset();
            for (FrameSink* sink : sinks_) sink->add(last_);
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock_);
            error_ = std::current_exception();
            waiting_.clear();
            busy_ = false;
            changed_.notify_all();
            return;
        }
        std::lock_guard<std::mutex> guard(lock_);
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace verdany
