#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "desktop/next_scene.h"

namespace verdany {

// What cuts took off a plant: per cut node (by id), the ids of the nodes that left with its piece. The
// change of a cut fills it on the work queue; the scene built after it reads it.
using RemovedWood = std::vector<std::pair<int64_t, std::unordered_set<int64_t>>>;

// The remap that takes the removed wood out of the drawn state the plant's animation starts from, so
// that the cut wood does not shrink away but is gone at once.
SceneRemap withoutRemovedWood(std::shared_ptr<const RemovedWood> removed);

}  // namespace verdany
