/*
 * Serves still pictures from the adopted plan, or else from a quick plan made on first need, while
 * a locked flag lets another thread stop the reading of a full one.
 */
#include "timelapse/time_lapse_preview.h"

#include "timelapse/time_lapse_error.h"

namespace verdany {

void TimeLapsePreview::cancel() {
    std::lock_guard guard(lock_);
    stop_ = true;
}

bool TimeLapsePreview::stopped() const {
    std::lock_guard guard(lock_);
    return stop_;
}

TimeLapsePlan TimeLapsePreview::makePlan(const FilmProgress& progress) {
    if (stopped()) throw TimeLapseError::cancelled();
    return maker_.prepare(TimeLapseOptions(), progress, [this] { return stopped(); });
}

void TimeLapsePreview::adopt(TimeLapsePlan plan) {
    plan_ = std::move(plan);
    // The cached scene came from the earlier plan and must not outlive it.
    caches_.scene.reset();
}

QImage TimeLapsePreview::image(const TimeLapseOptions& options, double scale) {
    const TimeLapsePlan* plan = plan_ ? &*plan_ : nullptr;
    if (!plan) {
        if (!quick_) quick_ = maker_.quickPlan();
        plan = &*quick_;
    }
    return previewImage(options, *plan, scale, maker_.plant().number, caches_);
}

}  // namespace verdany
