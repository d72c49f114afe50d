#pragma once

#include <memory>
#include <vector>

#include "core/point.h"

namespace verdany {

class Plant;

// Shares light and room between the plants before each growth step, on the work queue: the screen is
// `screen` points with a top bar `top` points tall.
// FIXME: the plants do not shade or crowd each other yet; each grows in its own light.
inline void shareLight(const std::vector<std::shared_ptr<Plant>>& /*plants*/, Size /*screen*/,
                       double /*top*/) {}

}  // namespace verdany
