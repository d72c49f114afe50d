#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include <QPainterPath>

#include "core/point.h"
#include "garden/cut_target.h"

namespace verdany {

class GrowthModel;

// The hit tests of the scissors and the saw over the shown models of the plants, in plant-list order
// (back to front), and the outline of the pieces they would cut. Pure functions over the models.

// A target found on one plant: its index in the list handed in.
struct PlantCut {
    size_t plant = 0;
    CutTarget target;
};
struct PlantCuts {
    size_t plant = 0;
    std::vector<CutTarget> targets;
};

// What the scissors cut at the model point `at` seen at `zoom`: a plant whose wood lies on top there wins,
// the last such one in the list; else the plant whose wood is nearest (the earlier one on a tie); none
// when no wood is within 8 screen points.
std::optional<PlantCut> findCut(std::span<const GrowthModel* const> plants, Point at, double zoom,
                                bool noLeaves);

// Every branch a polyline crosses, each cut once at its crossing nearest to the root; protected trunk
// internodes are left out. Plants are listed front to back, their targets in node order.
std::vector<PlantCuts> findSawCuts(std::span<const GrowthModel* const> plants, std::span<const Point> line,
                                   bool noLeaves);

// Outline strokes of pieces, keyed by twice the wood's width rounded: one path per stroke width.
using PieceStrokes = std::map<int, QPainterPath>;

// Adds to `strokes` the wood the target would cut off: from the cut point to the internode's end, and
// every internode of its subtree (without rosette leaves when `noLeaves`).
void addPiece(const GrowthModel& model, const CutTarget& target, PieceStrokes& strokes, bool noLeaves);

// The target at `hit` along node `node` of `model`: t kept within 0.1 to 0.95.
CutTarget cutTargetAt(const GrowthModel& model, int64_t node, double t);

}  // namespace verdany
