#include "timelapse/records_ahead.h"

namespace verdany {

RecordsAhead::RecordsAhead(const TimeLapsePlant& plant, const FilmLimits& limits, const TimeLapsePlan& plan,
                           const Framing& framing, size_t depth)
    : limits_(limits),
      plan_(plan),
      framing_(framing),
      depth_(depth),
      reader_(HistoryFile::all(plant.folder), limits.reading()) {
    const std::vector<HistoryFile>& all = reader_.files();
    for (size_t i = 0; i < all.size(); ++i) positions_.emplace(all[i].seq, i);
    if (depth_ > 0) thread_ = std::thread([this] { work(); });
}

RecordsAhead::~RecordsAhead() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::optional<std::shared_ptr<HistoryRecord>> RecordsAhead::next() {
    if (!thread_.joinable()) return read();
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return !ready_.empty() || ended_; });
    if (ready_.empty()) {
        if (error_) std::rethrow_exception(error_);
        return std::nullopt;
    }
    std::shared_ptr<HistoryRecord> record = std::move(ready_.front());
    ready_.pop_front();
    changed_.notify_all();
    return record;
}

void RecordsAhead::work() {
    try {
        while (true) {
            {
                std::unique_lock<std::mutex> guard(lock_);
                changed_.wait(guard, [&] { return stopping_ || ready_.size() < depth_; });
                if (stopping_) return;
            }
            std::optional<std::shared_ptr<HistoryRecord>> record = read();
            std::lock_guard<std::mutex> guard(lock_);
            if (!record) {
                ended_ = true;
                changed_.notify_all();
                return;
            }
            ready_.push_back(std::move(*record));
            changed_.notify_all();
        }
    } catch (...) {
        std::lock_guard<std::mutex> guard(lock_);
        error_ = std::current_exception();
        ended_ = true;
        changed_.notify_all();
    }
}

std::optional<std::shared_ptr<HistoryRecord>> RecordsAhead::read() {
    if (position_ >= plan_.files.size()) return std::nullopt;
    const HistoryFile& file = plan_.files[position_++];
    const auto position = positions_.find(file.seq);
    if (position == positions_.end()) return nullptr;
    std::shared_ptr<HistoryRecord> record;
    try {
        record = std::make_shared<HistoryRecord>(reader_.read(position->second));
    } catch (const std::exception&) {
        return nullptr;
    }
    if (record->model.nodes.size() > limits_.recordNodes) return nullptr;
    if (framing_.base) {
        const Point base = record->model.base;
        record->model.translate({framing_.base->x - base.x, framing_.base->y - base.y});
    }
    return record;
}

}  // namespace verdany
