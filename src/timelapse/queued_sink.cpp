#include "timelapse/queued_sink.h"

#include <algorithm>
#include <utility>

namespace verdany {

QueuedSink::QueuedSink(FrameSink& sink, size_t depth)
    : sink_(sink), depth_(std::max<size_t>(depth, 1)), thread_([this] { work(); }) {}

QueuedSink::~QueuedSink() {
    cancel();
}

void QueuedSink::add(const QImage& frame) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] {
        return waiting_.size() + (writing_ ? 1 : 0) < depth_ || error_ || state_ != State::running;
    });
    if (error_) std::rethrow_exception(error_);
    if (state_ != State::running) return;
    waiting_.push_back(frame);
    changed_.notify_all();
}

void QueuedSink::finish() {
    if (done_) return;
    stop(State::draining);
    rethrow();
    sink_.finish();
    done_ = true;
}

void QueuedSink::cancel() noexcept {
    if (done_) return;
    stop(State::stopped);
    done_ = true;
    sink_.cancel();
}

void QueuedSink::work() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [&] { return !waiting_.empty() || state_ != State::running; });
        if (error_ || state_ == State::stopped || waiting_.empty()) return;
        const QImage frame = std::move(waiting_.front());
        waiting_.pop_front();
        writing_ = true;
        guard.unlock();
        std::exception_ptr error;
        try {
            sink_.add(frame);
        } catch (...) {
            error = std::current_exception();
        }
        guard.lock();
        writing_ = false;
        if (error) {
            error_ = error;
            waiting_.clear();
        }
        changed_.notify_all();
    }
}

void QueuedSink::stop(State state) noexcept {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (state_ != State::stopped) state_ = state;
        if (state == State::stopped) waiting_.clear();
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

void QueuedSink::rethrow() {
    std::lock_guard<std::mutex> guard(lock_);
    if (error_) std::rethrow_exception(error_);
}

}  // namespace verdany
