#pragma once

#include <vector>

#include "core/rect.h"
#include "render/instances.h"

namespace verdany {

// Side in points of a change cell, and the move above which an instance follows the growth fraction.
inline constexpr double woodTile = 8.0;
inline constexpr float fastMove = 1.5f;

// The instanced 2D scene of one cycle: every wood piece and leaf with its start and end state, sorted
// into still and moving ones, with the 8-point cells whose pixels change.
struct SceneData {
    std::vector<WoodInst> wood;          // every wood, bud and stub instance, in drawing order
    std::vector<Rect> slowTiles;         // cells touched by wood that changes at all
    std::vector<WoodInst> slowWood;      // wood touching a slow tile, in `wood` order
    std::vector<Rect> fastTiles;         // cells touched by wood that moves
    std::vector<WoodInst> fastWood;      // wood touching a fast tile, in `wood` order
    std::vector<LeafInst> fastLeaves;    // still leaves whose box touches a fast tile, in `leaves` order
    std::vector<LeafInst> movingLeaves;  // leaves that move, in `leaves` order
    std::vector<LeafInst> stillLeaves;   // leaves that do not move, in `leaves` order
    std::vector<LeafInst> leaves;        // every leaf instance, in drawing order
    Rect bounds = Rect::null();          // the new state's bounds with the places of vanishing wood
    double maxMove = 0;                  // the largest travel of any sample or leaf in points
};

// Seconds since 1 January 2001 at the first call, fixed from then on; renderers subtract it from the
// times they pass to the shaders so that 32-bit floats keep their precision.
double appEpoch();

}  // namespace verdany
