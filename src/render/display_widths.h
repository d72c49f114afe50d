#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace verdany {

class GrowthModel;

// One drawn width per node, in node order: along each axis no node is drawn thinner than the next, and
// the width carried from the axis start decays by e^-0.012 per point of length.
std::vector<double> displayWidths(const GrowthModel& model);

// For every node id named by a cut event, the cycle of the last such event.
std::map<int64_t, int64_t> stubAges(const GrowthModel& model);

}  // namespace verdany
