#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "store/history_reader.h"
#include "store/history_record.h"
#include "timelapse/film_limits.h"
#include "timelapse/framing.h"
#include "timelapse/handover.h"
#include "timelapse/time_lapse_plan.h"
#include "timelapse/time_lapse_plant.h"

namespace verdany {

// The records of a plan's files read in order, each moved so that the plant stands still in the
// frame; with `depth` above 0 on a thread of their own, up to that many ahead of their reader, else
// each when it is asked for. Asked from one thread.
class RecordsAhead {
public:
    RecordsAhead(const TimeLapsePlant& plant, const FilmLimits& limits, const TimeLapsePlan& plan,
                 const Framing& framing, size_t depth);
    // Stops the thread; a record being read is finished first.
    ~RecordsAhead();

    RecordsAhead(const RecordsAhead&) = delete;
    RecordsAhead& operator=(const RecordsAhead&) = delete;

    // The record of the plan's next file: none after the last, and a null record for one that cannot
    // be read or holds more internodes than a film takes. Waits for the thread.
    std::optional<std::shared_ptr<HistoryRecord>> next();

private:
    std::optional<std::shared_ptr<HistoryRecord>> read();
    void work();

    const FilmLimits& limits_;
    const TimeLapsePlan& plan_;
    const Framing& framing_;
    const size_t depth_;
    // Owned by whoever reads: the thread, or the caller without one.
    HistoryReader reader_;
    std::map<int64_t, size_t> positions_;  // sequence number → position in the reader's list
    size_t position_ = 0;                  // the next file of the plan

    Handover<std::shared_ptr<HistoryRecord>> ready_;
    std::thread thread_;
};

}  // namespace verdany
