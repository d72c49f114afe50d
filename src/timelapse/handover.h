#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace verdany {

// Values handed in order from one thread, the writer, to another, the reader, with at most a bounded
// number waiting between them, so that a film's stages run side by side without one running away
// from the next with the memory of a whole film. Either side can end the hand-over with an error for
// the other to throw, and the owner can stop it at any time, so that a thread waiting on either side
// always wakes and can be joined. One writer and one reader.
template <typename T>
class Handover {
public:
    // Whether one more value may wait beside `waiting`, while the reader works (`busy`) on one it
    // took and has not yet called `done` for.
    using Room = std::function<bool(const std::deque<T>& waiting, bool busy)>;

    // Up to `depth` values, the one the reader works on counted among them when `countBusy`.
    static Room upTo(size_t depth, bool countBusy = false) {
        return [depth, countBusy](const std::deque<T>& waiting, bool busy) {
            return waiting.size() + (countBusy && busy ? 1 : 0) < depth;
        };
    }

    explicit Handover(Room room) : room_(std::move(room)) {}

    Handover(const Handover&) = delete;
    Handover& operator=(const Handover&) = delete;

    // The writer's side. Waits until one more value may wait; false once stopped. Throws the error the
    // reader failed with.
    bool waitForRoom() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return stopping_ || failed_ || room_(waiting_, busy_); });
        if (failed_) std::rethrow_exception(error_);
        return !stopping_;
    }
    // Adds a value at once: the writer asks for room first, so that it makes the value only when it fits.
    void put(T value) {
        std::lock_guard<std::mutex> guard(lock_);
        waiting_.push_back(std::move(value));
        changed_.notify_all();
    }
    // No more values; the reader takes those waiting, then none, or throws `error` when there is one.
    void end(std::exception_ptr error = nullptr) {
        std::lock_guard<std::mutex> guard(lock_);
        ended_ = true;
        error_ = std::move(error);
        changed_.notify_all();
    }
    // Waits until the reader has taken every value and is done with the last; false once stopped.
    // Throws the error the reader failed with.
    bool waitTaken() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return stopping_ || failed_ || (waiting_.empty() && !busy_); });
        if (failed_) std::rethrow_exception(error_);
        return !stopping_;
    }

    // The reader's side. Waits for the next value; none after the writer's end or once stopped. Throws
    // the writer's error once the values before it are taken.
    std::optional<T> take() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return stopping_ || ended_ || !waiting_.empty(); });
        if (stopping_) return std::nullopt;
        if (waiting_.empty()) {
            if (error_) std::rethrow_exception(error_);
            return std::nullopt;
        }
        T value = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        changed_.notify_all();
        return value;
    }
    // The reader is done with the value it took last.
    void done() {
        std::lock_guard<std::mutex> guard(lock_);
        busy_ = false;
        changed_.notify_all();
    }
    // The reader cannot go on: the values waiting are dropped and the writer throws `error` from now on.
    void fail(std::exception_ptr error) {
        std::lock_guard<std::mutex> guard(lock_);
        failed_ = true;
        error_ = std::move(error);
        waiting_.clear();
        busy_ = false;
        changed_.notify_all();
    }

    // For the owner: drops the values waiting and wakes both sides for good, so that their threads end.
    void stop() {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        waiting_.clear();
        changed_.notify_all();
    }

private:
    const Room room_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<T> waiting_;
    bool busy_ = false;
    bool ended_ = false;
    bool failed_ = false;
    bool stopping_ = false;
    std::exception_ptr error_;
};

}  // namespace verdany
