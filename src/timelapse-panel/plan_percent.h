#pragma once

#include <cstdint>
#include <optional>

namespace verdany {

// The whole percentages of a plan being read, each sent once: the reading reports records done out of
// records in all, and the panel hears of it only when the whole percentage changes.
class PlanPercent {
public:
    // The percentage to send for `done` of `total`, or none when it was the last one sent. A total
    // below 1 counts as 0 %.
    std::optional<int64_t> next(int64_t done, int64_t total);

private:
    int64_t last_ = -1;
};

}  // namespace verdany
