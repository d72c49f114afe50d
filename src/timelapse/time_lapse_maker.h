#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "store/history_file.h"
#include "timelapse/film_callbacks.h"
#include "timelapse/film_limits.h"
#include "timelapse/frame_sink.h"
#include "timelapse/time_lapse_options.h"
#include "timelapse/time_lapse_plan.h"
#include "timelapse/time_lapse_plant.h"

namespace verdany {

// The maker of one plant's films. It holds only its plant, so several makers of the same plant may work
// at once on different threads; each call works synchronously on the caller's thread with state of its
// own, and only reads the plant's folder.
class TimeLapseMaker {
public:
    explicit TimeLapseMaker(TimeLapsePlant plant, FilmLimits limits = {})
        : plant_(std::move(plant)), limits_(limits) {}

    const TimeLapsePlant& plant() const { return plant_; }
    const FilmLimits& limits() const { return limits_; }

    // The history files a film may show: all of them but the saved-kind records, of which only a last
    // one is kept (a save rewrites only the current state).
    std::vector<HistoryFile> files() const;

    // Reads the history into a plan within the options' day range (nothing else of the options is
    // read). Reports progress every ten records and checks `cancelled` after every record read. Throws
    // `TimeLapseError`: no history, no readable state in the range, or cancelled. An unreadable record
    // is logged and skipped.
    TimeLapsePlan prepare(const TimeLapseOptions& options, const FilmProgress& progress,
                          const FilmCancelled& cancelled) const;

    // Makes a film into `sinks`: the plan is read first when none is given, every frame goes to every
    // sink, each taking its frames on a thread of its own while the next ones are drawn, and the sinks
    // are finished in their order on the caller's thread. On any failure every sink is cancelled (a
    // finished video stays) and the error reaches the caller. Returns the frames written.
    int64_t run(const TimeLapseOptions& options, const std::optional<TimeLapsePlan>& plan,
                std::span<FrameSink* const> sinks, const FilmProgress& progress,
                const FilmCancelled& cancelled) const;

    // A plan of today's plant alone, from the current state (or the last history record when that does
    // not read): no files and no cycles, for a still preview. Throws.
    TimeLapsePlan quickPlan() const;

private:
    // The positions in `all` of the files a film may show.
    static std::vector<size_t> shown(const std::vector<HistoryFile>& all);

    TimeLapsePlant plant_;
    FilmLimits limits_;
};

}  // namespace verdany
