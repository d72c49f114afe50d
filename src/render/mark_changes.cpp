/*
 * Measures in points how far wood and leaves move over a cycle, and sets each instance's timing
 * flag by comparing that with fastMove.
 */
#include <algorithm>
#include <cmath>

#include "render/scene_builder.h"

namespace verdany {

float movement(const WoodInst& w) {
    return std::max({std::abs(w.ab1.x - w.ab0.x), std::abs(w.ab1.y - w.ab0.y), std::abs(w.ab1.z - w.ab0.z),
                     std::abs(w.ab1.w - w.ab0.w), std::abs(w.r.z - w.r.x), std::abs(w.r.w - w.r.y)});
}

float movement(const LeafInst& l) {
    const float big = std::max(l.ang.z, l.ang.w);
    // Turning and tilting count as angle or tilt change times the larger size: 0.1 radians on a 20
    // point leaf is 2 points.
    return std::max({std::abs(l.ang.w - l.ang.z), std::abs(l.p.z - l.p.x), std::abs(l.p.w - l.p.y),
                     std::abs(l.ang.y - l.ang.x) * big, std::abs(l.tilt.y - l.tilt.x) * big});
}

double frameMove(double pxPerPt, double slowSteps) {
    // The negated tests also catch NaN.
    if (!(pxPerPt > 0) || !(slowSteps > 0) || !std::isfinite(slowSteps / pxPerPt)) return fastMove;
    return std::max(double(fastMove), slowSteps / pxPerPt);
}

double fadeMove(double pxPerPt, double slowSteps) {
    if (!(pxPerPt > 0) || !std::isfinite(1 / pxPerPt)) return 0;
    // At most one pixel: 0.5 points at 2 pixels per point.
    return std::min(1 / pxPerPt, frameMove(pxPerPt, slowSteps));
}

void markChanges(SceneData& scene) {
    // NaN moves compare false and so count as still, as they would anywhere else in the drawing.
    for (WoodInst& w : scene.wood) w.color.w = movement(w) > fastMove ? 1.0f : 0.0f;
    for (LeafInst& l : scene.leaves) l.fall.y = movement(l) > fastMove ? 1.0f : 0.0f;
}

}  // namespace verdany
