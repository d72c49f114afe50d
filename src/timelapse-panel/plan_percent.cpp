/*
 * Rounds progress down to whole percentages, 199 of 200 giving 99, and suppresses immediate
 * repeats.
 */
#include "timelapse-panel/plan_percent.h"

namespace verdany {

std::optional<int64_t> PlanPercent::next(int64_t done, int64_t total) {
    const int64_t percent = total < 1 ? 0 : done * 100 / total;
    if (percent == last_) return std::nullopt;
    last_ = percent;
    return percent;
}

}  // namespace verdany
