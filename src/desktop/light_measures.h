#pragma once

#include <vector>

#include "core/point.h"

namespace verdany {

class GrowthModel;
class LightField;

// Side in points of the squares by which leaf coverage is counted, whatever the light field's cells.
inline constexpr double leafCoverageSquare = 32;

// The share, 0 to 1, of the 32-point squares of the screen band between the model's base and the top
// bar that hold the end of at least one internode whose leaves are still on. It is what the quota of the
// desktop weighs, and what a plant's card shows. 0 on a screen or a band too small to hold a square.
double leafCoverage(const GrowthModel& model, Size screen, double top);

// Where the model's branches take room on the grid of `field` (its `cols` × `rows` cells of `cell`
// points): 1 in a cell an internode passes through, 0.5 in a free cell beside a taken one, 0 elsewhere.
// Other plants read it as crowding.
std::vector<double> spaceGrid(const GrowthModel& model, const LightField& field);

}  // namespace verdany
