#pragma once

#include <mutex>
#include <optional>

#include <QImage>

#include "timelapse/film_callbacks.h"
#include "timelapse/preview_image.h"
#include "timelapse/time_lapse_maker.h"
#include "timelapse/time_lapse_options.h"
#include "timelapse/time_lapse_plan.h"
#include "timelapse/time_lapse_plant.h"

namespace verdany {

// The still previews of one plant's film while its options are chosen: the first picture comes from a
// quick plan of today's plant, a full plan read meanwhile takes over when adopted, and the renderer,
// the plant's scene or mesh and the backdrop are kept while their keys stay equal, so that changing an
// option redraws only what changed. Every call but `cancel` comes from one serial queue of the
// caller's, whose thread has its own GPU context; `cancel` may come from any thread.
class TimeLapsePreview {
public:
    // The label of the queue a panel serves previews on.
    static constexpr const char* queueLabel = "verdany.timelapse.anteprima";

    explicit TimeLapsePreview(TimeLapsePlant plant) : maker_(std::move(plant)) {}

    TimeLapsePreview(const TimeLapsePreview&) = delete;
    TimeLapsePreview& operator=(const TimeLapsePreview&) = delete;

    // Stops a plan being read; every later `makePlan` fails too.
    void cancel();
    // Reads the full plan with the default options. Throws `TimeLapseError` (cancelled once `cancel`
    // was called) and the reading's errors.
    TimeLapsePlan makePlan(const FilmProgress& progress);
    // Takes `plan` as the plan of the next pictures; the plant's scene is built anew from it.
    void adopt(TimeLapsePlan plan);
    // The maker of the plant's films; the panel's video and photo use it too.
    const TimeLapseMaker& maker() const { return maker_; }
    // The full plan last adopted, or none; read on the queue that calls `adopt`.
    const std::optional<TimeLapsePlan>& plan() const { return plan_; }
    // The picture for `options` at `scale` of the full frame. Throws the quick plan's errors and
    // `TimeLapseError::noRenderer`.
    QImage image(const TimeLapseOptions& options, double scale);

private:
    bool stopped() const;

    TimeLapseMaker maker_;
    std::optional<TimeLapsePlan> plan_;
    std::optional<TimeLapsePlan> quick_;
    PreviewCaches caches_;
    mutable std::mutex lock_;
    bool stop_ = false;  // guarded by lock_; never cleared
};

}  // namespace verdany
