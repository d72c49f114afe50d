#pragma once

#include <vector>

#include "core/rect.h"
#include "render/instances.h"

namespace verdany {

// The move in points over a cycle above which an instance counts as moving and its timing flag sends it
// with the growth fraction.
inline constexpr float fastMove = 1.5f;

// The instanced 2D scene of one cycle: every wood piece and leaf with its start and end state.
struct SceneData {
    std::vector<WoodInst> wood;    // every wood, bud and stub instance, in drawing order
    std::vector<LeafInst> leaves;  // every leaf instance, in drawing order
    Rect bounds = Rect::null();    // the new state's bounds with the places of vanishing wood
    double maxMove = 0;            // the largest travel of any sample or leaf in points
};

// How far a wood piece changes in the cycle, in points: the largest change of an end's x or y or of a
// radius.
float movement(const WoodInst& w);
// How far a leaf changes in the cycle, in points: the largest change of its size, of its position's x or
// y, and of its angle and its tilt times its larger size.
float movement(const LeafInst& l);

// The change over a cycle, in points, above which a piece is drawn anew at every frame instead of being
// kept in a cached picture that follows the slow rhythm: more than a pixel per slow step at `pxPerPt`
// pixels per point, and never less than `fastMove` (also without slow steps).
double frameMove(double pxPerPt, double slowSteps);

// The change over a cycle, in points, up to which a piece of the cached picture is drawn only at the
// start and at the end of the cycle and faded between the two: a pixel at `pxPerPt` pixels per point,
// and never more than `frameMove`; 0 for a pixel size that is no positive number.
double fadeMove(double pxPerPt, double slowSteps);

// Seconds since 1 January 2001 at the first call, fixed from then on; renderers subtract it from the
// times they pass to the shaders so that 32-bit floats keep their precision.
double appEpoch();

}  // namespace verdany
