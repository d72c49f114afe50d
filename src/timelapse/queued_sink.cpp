#include "timelapse/queued_sink.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace verdany {

QueuedSink::QueuedSink(FrameSink& sink, size_t depth)
    : sink_(sink),
      frames_(Handover<QImage>::upTo(std::max<size_t>(depth, 1), true)),
      thread_([this] { work(); }) {}

QueuedSink::~QueuedSink() {
    cancel();
}

void QueuedSink::add(const QImage& frame) {
    if (frames_.waitForRoom()) frames_.put(frame);
}

void QueuedSink::finish() {
    if (done_) return;
    // The writer's failure is looked for before the end is put, which would take the failure's place;
    // once every frame is written none can fail any more.
    if (!frames_.waitTaken()) return;
    frames_.end();
    join();
    sink_.finish();
    done_ = true;
}

void QueuedSink::cancel() noexcept {
    if (done_) return;
    frames_.stop();
    join();
    done_ = true;
    sink_.cancel();
}

void QueuedSink::work() {
    while (std::optional<QImage> frame = frames_.take()) {
        try {
            sink_.add(*frame);
        } catch (...) {
            frames_.fail(std::current_exception());
            return;
        }
        frames_.done();
    }
}

void QueuedSink::join() noexcept {
    if (thread_.joinable()) thread_.join();
}

}  // namespace verdany
