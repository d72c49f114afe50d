/*
 * Walks a film plan's files in order and hands out their history records, shifted so that the
 * plant's base stays in one place. The same reading function runs either on a background thread
 * that fills a bounded queue, or directly in the caller when no thread was started. Whichever side
 * reads also owns the reader and the plan position.
 */
#include "timelapse/records_ahead.h"

namespace verdany {

RecordsAhead::RecordsAhead(const TimeLapsePlant& plant, const FilmLimits& limits, const TimeLapsePlan& plan,
                           const Framing& framing, size_t depth)
    : limits_(limits),
      plan_(plan),
      framing_(framing),
      depth_(depth),
      reader_(HistoryFile::all(plant.folder), limits.reading()),
      ready_(Handover<std::shared_ptr<HistoryRecord>>::upTo(depth)) {
    const std::vector<HistoryFile>& all = reader_.files();
    for (size_t i = 0; i < all.size(); ++i) positions_.emplace(all[i].seq, i);
    // Started last, since the thread looks files up in the index filled just above without a lock.
    if (depth_ > 0) thread_ = std::thread([this] { work(); });
}

RecordsAhead::~RecordsAhead() {
    if (!thread_.joinable()) return;
    ready_.stop();
    thread_.join();
}

std::optional<std::shared_ptr<HistoryRecord>> RecordsAhead::next() {
    if (!thread_.joinable()) return read();
    return ready_.take();
}

void RecordsAhead::work() {
    try {
        while (ready_.waitForRoom()) {
            std::optional<std::shared_ptr<HistoryRecord>> record = read();
            if (!record) break;
            ready_.put(std::move(*record));
        }
        ready_.end();
    } catch (...) {
        ready_.end(std::current_exception());
    }
}

std::optional<std::shared_ptr<HistoryRecord>> RecordsAhead::read() {
    if (position_ >= plan_.files.size()) return std::nullopt;
    // The position moves on before anything can fail, so a bad file is passed over once and each
    // result still matches its place in the plan.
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
