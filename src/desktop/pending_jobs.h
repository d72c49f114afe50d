#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace verdany {

// The scene jobs in flight. A job is counted once when it begins and uncounted once when it ends,
// however many times its end is reached or whether its main-thread stage ever runs: a job dropped on the
// way (its hand-back never delivered, its plant gone) ends when its last copy goes away, so the count
// always comes back to 0 and growth cycles start again.
class PendingJobs {
public:
    class Job {
    public:
        explicit Job(std::shared_ptr<std::atomic<int64_t>> count) : count_(std::move(count)) {}
        ~Job() { end(); }
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

        // Uncounts the job; later calls do nothing.
        void end() {
            if (!ended_.exchange(true)) count_->fetch_sub(1);
        }
        bool ended() const { return ended_; }

    private:
        std::shared_ptr<std::atomic<int64_t>> count_;
        std::atomic<bool> ended_{false};
    };

    // Counts a new job; the handle is shared by the stages of that job.
    std::shared_ptr<Job> begin() {
        count_->fetch_add(1);
        return std::make_shared<Job>(count_);
    }

    int64_t count() const { return count_->load(); }

private:
    std::shared_ptr<std::atomic<int64_t>> count_ = std::make_shared<std::atomic<int64_t>>(0);
};

}  // namespace verdany
